#pragma once

#include <QObject>

#include <memory>

class EvNote;
class QScrollArea;

// The photo strip of the editor and the detail screen: one photo button per photo of the
// card whose file is here, in photo order, on a dark grey band. A photo whose file is
// missing leaves its slot empty; nothing is downloaded here.
class PhotoStrip : public QObject {
    Q_OBJECT
public:
    static constexpr int kSpacing = 10;

    explicit PhotoStrip(QScrollArea* area);

    // Rebuilds the strip from the card's photos.
    void reload(const std::shared_ptr<EvNote>& note);
    // Some photo of the card has no file here (a download would bring it).
    static bool hasMissingPhoto(const EvNote& note);

signals:
    void thumbnailTapped(int index);

private:
    QScrollArea* area_;
};
