#pragma once
// The contact sheet of rectool thumbs: a heading per section, then its
// thumbnails in rows, each labelled under its picture. The layout is fixed
// before any picture is decoded, so pictures go straight into the sheet.
#include <QFont>
#include <QString>
#include <vector>

#include "format/image.h"

namespace rectool {

class ContactSheet {
public:
    struct Section {
        QString heading;  // "Section 1: 第二节"
        QString details;  // frames, play time, picture size
        int pictureWidth = 0, pictureHeight = 0;
        int count = 0;  // thumbnails
    };

    // Lays the sections out and draws the background and the headings. Throws
    // UsageError when the sheet would be too large to hold.
    ContactSheet(std::vector<Section> sections, int columns, int thumbWidth);

    // Scales `picture` into place `index` of section `section` and labels it;
    // `marked` adds the click-mark sign.
    void place(int section, int index, const rec::Image& picture, const QString& label, bool marked);

    const rec::Image& image() const { return sheet_; }

private:
    struct Placed {
        int top = 0;  // of the section's first row of thumbnails
        int thumbHeight = 0;
    };

    std::vector<Section> sections_;
    std::vector<Placed> placed_;
    int columns_, thumbWidth_;
    rec::Image sheet_;
    QFont headingFont_, detailsFont_, labelFont_;
};

}  // namespace rectool
