#include "PhotoSourceQt.h"

#include <QCamera>
#include <QFileDialog>
#include <QImageCapture>
#include <QImageReader>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QVideoWidget>

PhotoSourceQt::PhotoSourceQt() = default;

PhotoSourceQt::~PhotoSourceQt()
{
    stopPreview();
}

bool PhotoSourceQt::hasCamera() const
{
    return !QMediaDevices::videoInputs().isEmpty();
}

bool PhotoSourceQt::ensureSession()
{
    if (m_session)
        return m_camera && m_camera->isAvailable();
    const auto inputs = QMediaDevices::videoInputs();
    if (inputs.isEmpty())
        return false;
    m_session = std::make_unique<QMediaCaptureSession>();
    m_camera = std::make_unique<QCamera>(QMediaDevices::defaultVideoInput());
    m_capture = std::make_unique<QImageCapture>();
    m_capture->setFileFormat(QImageCapture::JPEG);
    m_session->setCamera(m_camera.get());
    m_session->setImageCapture(m_capture.get());
    return m_camera->isAvailable();
}

bool PhotoSourceQt::hasFlash() const
{
    return m_camera && m_camera->isFlashModeSupported(QCamera::FlashOn);
}

bool PhotoSourceQt::setFlash(bool on)
{
    if (!hasFlash())
        return false;
    const QCamera::FlashMode mode = on ? QCamera::FlashOn : QCamera::FlashOff;
    m_camera->setFlashMode(mode);
    return m_camera->flashMode() == mode;
}

void PhotoSourceQt::startPreview(QWidget* host)
{
    if (!host || !ensureSession())
        return;
    if (!m_preview || m_preview->parentWidget() != host) {
        delete m_preview;
        m_preview = new QVideoWidget(host);
        m_preview->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
        if (!host->layout()) {
            auto* layout = new QVBoxLayout(host);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        host->layout()->addWidget(m_preview);
        m_preview->lower();
        m_session->setVideoOutput(m_preview.data());
    }
    if (!m_camera->isActive())
        m_camera->start();
}

void PhotoSourceQt::stopPreview()
{
    if (m_camera)
        m_camera->stop();
    if (m_session)
        m_session->setVideoOutput(nullptr);
    delete m_preview;
}

void PhotoSourceQt::captureStill(std::function<void(const QImage&)> done)
{
    if (!m_capture || !m_capture->isReadyForCapture()) {
        done(QImage());
        return;
    }
    auto* context = new QObject(m_capture.get());
    const int id = m_capture->capture();
    if (id < 0) {
        delete context;
        done(QImage());
        return;
    }
    QObject::connect(m_capture.get(), &QImageCapture::imageCaptured, context,
                     [context, id, done](int captured, const QImage& image) {
                         if (captured != id)
                             return;
                         context->deleteLater();
                         done(image);
                     });
    QObject::connect(m_capture.get(), &QImageCapture::errorOccurred, context,
                     [context, id, done](int failed, QImageCapture::Error, const QString&) {
                         if (failed != id)
                             return;
                         context->deleteLater();
                         done(QImage());
                     });
}

void PhotoSourceQt::pickPhoto(QWidget* parent, std::function<void(const QString&)> done)
{
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    auto* dialog = new QFileDialog(parent, QString(), pictures,
                                   QStringLiteral("Images (%1)").arg(patterns.join(u' ')));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
        const QStringList files = dialog->selectedFiles();
        done(result == QDialog::Accepted && !files.isEmpty() ? files.first() : QString());
    });
    dialog->open();
}
