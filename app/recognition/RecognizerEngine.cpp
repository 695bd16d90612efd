#include "RecognizerEngine.h"

#include "NcafDrivers.h"
#include "RecognitionDrivers.h"

RecognizerEngine::RecognizerEngine(QString home, QString bundle) : home_(std::move(home)), bundle_(std::move(bundle)) {}

std::shared_ptr<const RecognitionDrivers> RecognizerEngine::drivers()
{
    return engineRecognitionDrivers(home_, bundle_);
}
