#include "PhotoSourceQt.h"

#include <QCamera>
#include <QFileDialog>
#include <QImageCapture>
#include <QImageReader>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPainter>
#include <QResizeEvent>
#include <QStandardPaths>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

// The live frames, filling the widget (cropped, not letterboxed). A plain widget, so that
// other widgets (the card guide) can lie over it.
class PreviewWidget : public QWidget {
public:
    explicit PreviewWidget(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("cameraPreview"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void setFrame(const QVideoFrame& frame)
    {
        frame_ = frame.toImage();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        if (frame_.isNull()) return;
        const QSizeF filled = QSizeF(frame_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
        const QRectF target(QPointF((width() - filled.width()) / 2, (height() - filled.height()) / 2), filled);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, frame_);
    }

private:
    QImage frame_;
};

}  // namespace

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
    if (m_session) return m_camera && m_camera->isAvailable();
    const auto inputs = QMediaDevices::videoInputs();
    if (inputs.isEmpty()) return false;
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
    if (!hasFlash()) return false;
    const QCamera::FlashMode mode = on ? QCamera::FlashOn : QCamera::FlashOff;
    m_camera->setFlashMode(mode);
    return m_camera->flashMode() == mode;
}

void PhotoSourceQt::startPreview(QWidget* host)
{
    if (!host || !ensureSession()) return;
    if (!m_preview || m_host != host) {
        stopPreview();
        m_host = host;
        auto* preview = new PreviewWidget(host);
        m_preview = preview;
        preview->setGeometry(host->rect());
        preview->lower();
        preview->show();
        host->installEventFilter(this);
        m_sink = std::make_unique<QVideoSink>();
        QObject::connect(m_sink.get(), &QVideoSink::videoFrameChanged, preview, &PreviewWidget::setFrame);
        m_session->setVideoSink(m_sink.get());
    }
    if (!m_camera->isActive()) m_camera->start();
}

bool PhotoSourceQt::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize && m_preview)
        m_preview->setGeometry(QRect(QPoint(0, 0), static_cast<QResizeEvent*>(event)->size()));
    return QObject::eventFilter(watched, event);
}

void PhotoSourceQt::stopPreview()
{
    if (m_camera) m_camera->stop();
    if (m_session) m_session->setVideoSink(nullptr);
    m_sink.reset();
    if (m_host) m_host->removeEventFilter(this);
    delete m_preview;
    m_host = nullptr;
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
                         if (captured != id) return;
                         context->deleteLater();
                         done(image);
                     });
    QObject::connect(m_capture.get(), &QImageCapture::errorOccurred, context,
                     [context, id, done](int failed, QImageCapture::Error, const QString&) {
                         if (failed != id) return;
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
    auto* dialog = new QFileDialog(parent, QString(), pictures, QStringLiteral("Images (%1)").arg(patterns.join(u' ')));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
        const QStringList files = dialog->selectedFiles();
        done(result == QDialog::Accepted && !files.isEmpty() ? files.first() : QString());
    });
    dialog->open();
}
