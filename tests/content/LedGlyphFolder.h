#pragma once
// A complete LED glyph set written to a temp folder, each code's columns chosen by the test.

#include "content/LedGlyphSet.h"
#include "support/TempDir.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>

namespace kcvtest {

class LedGlyphFolder {
public:
    // columnsOf(code) gives the glyph file of each code 0-85.
    explicit LedGlyphFolder(const std::function<QByteArray(int code)>& columnsOf)
    {
        int code = 0;
        for (int f = 0; f < 3; ++f) {
            for (int i = 0; i < LedGlyphSet::FolderFileCounts[f]; ++i, ++code)
                dir_.write(QString::asprintf("led/%s/g%02d.idf", LedGlyphSet::FolderNames[f], i),
                           columnsOf(code));
        }
        for (int b = 0; b < 9; ++b)
            dir_.write(QStringLiteral("led/orviablack/") + LedGlyphSet::BrandFileNames[b],
                       columnsOf(LedGlyphSet::FirstBrandCode + b));
    }

    QString base() const { return dir_.path() + "/led/"; }

private:
    TempDir dir_;
};

}  // namespace kcvtest
