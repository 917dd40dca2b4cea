// The LED editor's inputs: one glyph file of an otherwise complete glyph set, then the card's
// led.ksv read against the set.
#include "content/LedGlyphSet.h"
#include "content/LedMessageTable.h"
#include "fuzz/FuzzInput.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <memory>

namespace {

// Builds, once per process, a complete glyph tree in a private folder. Each glyph folder gets as
// many files as its count: names from the brand table in folder 3, gNN.idf elsewhere.
struct GlyphTree {
    fuzz::Folder folder;
    QStringList files;

    GlyphTree()
    {
        for (int f = 0; f < LedGlyphSet::FolderCount; ++f)
            for (int i = 0; i < LedGlyphSet::FolderFileCounts[f]; ++i) {
                const QString name = f == 3 ? QString::fromLatin1(LedGlyphSet::BrandFileNames[i])
                                            : QString::asprintf("g%02d.idf", i);
                files << QStringLiteral("led/%1/%2").arg(QLatin1String(LedGlyphSet::FolderNames[f]), name);
                // Starter files hold 1 to 5 copies of one byte, by index. For example, file 7 gets
                // 1 + 7 % 5 = 3 bytes.
                put(files.size() - 1, QByteArray(1 + i % 5, char(0x1f)));
            }
    }
    void put(int index, const QByteArray& bytes) const
    {
        folder.put(files[index], reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    }
    QString base() const { return folder.path() + QStringLiteral("led/"); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static GlyphTree tree;
    static fuzz::Folder card;
    FuzzedDataProvider input(data, size);
    // Picks which file of the flat list, in build order, takes the fuzzed glyph bytes.
    const int index = input.ConsumeIntegralInRange<int>(0, LedGlyphSet::GlyphCount - 1);
    const std::string glyph = input.ConsumeRandomLengthString(96);
    const std::vector<uint8_t> ksv = input.ConsumeRemainingBytes<uint8_t>();

    tree.put(index, QByteArray::fromStdString(glyph));
    LedGlyphSet glyphs;
    glyphs.LoadGlyphSet(tree.base());
    // The file is set back to one byte and reloaded into the same set object. This also runs a
    // load over a set already filled from fuzzed content, and leaves the tree as built for the
    // next input.
    tree.put(index, QByteArray(1, char(0x1f)));
    glyphs.LoadGlyphSet(tree.base());

    // Whatever input is left becomes the card's Setup/led.ksv.
    card.put(QStringLiteral("Setup/led.ksv"), ksv.data(), ksv.size());
    QString setupFolder = card.path() + QStringLiteral("Setup/");
    // The table is large and zeroed before a read, as the editor holds it.
    auto table = std::make_unique<LedMessageTable>();
    QString error;
    table->LoadMessageFile(setupFolder, glyphs, &error);
    return 0;
}
