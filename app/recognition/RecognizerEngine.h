#pragma once

#include <QString>

#include "Recognizer.h"

// The engine's drivers over the shipped dictionaries; the result file goes under home.
class RecognizerEngine : public Recognizer {
public:
    RecognizerEngine(QString home, QString bundle);
    std::shared_ptr<const RecognitionDrivers> drivers() override;

private:
    QString home_;
    QString bundle_;
};
