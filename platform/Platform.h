#pragma once

#include <memory>

class AlertPresenter;
class Clock;
class ContactExporter;
class EventSource;
class MailComposer;
class NetworkStatus;
class PhotoSource;
class Recognizer;
class SecretStore;
class SocialClient;
class UrlOpener;

// Every platform service a screen may use, and the only way screens reach them. The program
// wires the real implementations; tests wire fakes.
struct Platform {
    std::shared_ptr<Clock> clock;
    std::shared_ptr<NetworkStatus> network;
    std::shared_ptr<SecretStore> secrets;
    std::shared_ptr<AlertPresenter> alerts;
    std::shared_ptr<UrlOpener> urls;
    std::shared_ptr<MailComposer> mail;
    std::shared_ptr<ContactExporter> contacts;
    std::shared_ptr<EventSource> events;
    std::shared_ptr<PhotoSource> photos;
    std::shared_ptr<SocialClient> social;
    std::shared_ptr<Recognizer> recognizer;
};
