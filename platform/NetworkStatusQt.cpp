#include "NetworkStatusQt.h"

#include <QNetworkInformation>

NetworkStatusQt::NetworkStatusQt()
{
    if (!QNetworkInformation::instance()) QNetworkInformation::loadDefaultBackend();
}

bool NetworkStatusQt::isInternetReachable() const
{
    const QNetworkInformation* info = QNetworkInformation::instance();
    if (!info || !info->supports(QNetworkInformation::Feature::Reachability)) return true;
    return info->reachability() == QNetworkInformation::Reachability::Online;
}

bool NetworkStatusQt::isWifiReachable() const
{
    const QNetworkInformation* info = QNetworkInformation::instance();
    if (!info) return true;
    if (info->supports(QNetworkInformation::Feature::Reachability)) {
        const auto r = info->reachability();
        if (r == QNetworkInformation::Reachability::Disconnected) return false;
    }
    if (info->supports(QNetworkInformation::Feature::Metered) && info->isMetered()) return false;
    if (info->supports(QNetworkInformation::Feature::TransportMedium) &&
        info->transportMedium() == QNetworkInformation::TransportMedium::Cellular)
        return false;
    return true;
}
