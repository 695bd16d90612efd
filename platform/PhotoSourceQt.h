#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

#include "PhotoSource.h"

class QCamera;
class QImageCapture;
class QMediaCaptureSession;
class QVideoSink;

// The system's default camera through Qt Multimedia, and photo files through a file dialog.
class PhotoSourceQt : public QObject, public PhotoSource {
    Q_OBJECT
public:
    PhotoSourceQt();
    ~PhotoSourceQt() override;

    bool hasCamera() const override;
    bool hasFlash() const override;
    bool setFlash(bool on) override;
    void startPreview(QWidget* host) override;
    void stopPreview() override;
    void captureStill(std::function<void(const QImage&)> done) override;
    void pickPhoto(QWidget* parent, std::function<void(const QString&)> done) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ensureSession();

    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QImageCapture> m_capture;
    std::unique_ptr<QVideoSink> m_sink;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_preview;
};
