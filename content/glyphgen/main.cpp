// Build-time generator of the LED glyph files: reads the text table of glyphs (five rows of '#'
// and '.' each) and writes one .idf file per glyph into the four glyph folders under the output
// folder. Stale .idf files are removed first, so the folders always hold exactly the table's set.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Output folders are created and cleared in this order; every glyph's folder must also be a key of
// kExpectedCounts.
const char* const kFolders[] = {"integer", "alphabet", "symbol", "orviablack"};
// The table must hold exactly this many glyphs per folder, or nothing is written.
const std::map<std::string, size_t> kExpectedCounts = {
    {"integer", 10}, {"alphabet", 27}, {"symbol", 40}, {"orviablack", 9}};
// Each row is one bit of a column byte with row 0 as the lowest bit, so five rows use bits 0 to 4.
constexpr size_t kRows = 5;
constexpr size_t kMaxColumns = 64;

struct Glyph {
    std::string folder;
    std::string name;
    // One byte per column, left column first, written to the .idf file as they stand.
    std::vector<unsigned char> columns;
};

int fail(const std::string& table, int line, const std::string& why)
{
    std::fprintf(stderr, "%s:%d: %s\n", table.c_str(), line, why.c_str());
    return 1;
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <glyph table> <output folder>\n", argv[0]);
        return 2;
    }
    const std::string table = argv[1];
    const fs::path output = argv[2];
    std::ifstream in(table);
    if (!in)
        return fail(table, 0, "cannot be read");

    std::vector<Glyph> glyphs;
    std::vector<std::string> rows;
    std::string line;
    int lineNo = 0;
    int glyphLine = 0;
    // Checks and packs the rows gathered under the last glyph header; it runs at each new header
    // and once at the end of the table. Example: a column with '#' in rows 0 and 2 becomes 1 + 4 =
    // 5.
    const auto finish = [&]() -> int {
        if (glyphs.empty())
            return 0;
        // A header followed by no rows, including one at the very end of the table, fails here.
        if (rows.size() != kRows)
            return fail(table, glyphLine, "a glyph needs 5 rows");
        const size_t width = rows[0].size();
        if (width == 0 || width > kMaxColumns)
            return fail(table, glyphLine, "a glyph is 1 to 64 columns wide");
        Glyph& glyph = glyphs.back();
        glyph.columns.assign(width, 0);
        for (size_t r = 0; r < kRows; ++r) {
            if (rows[r].size() != width)
                return fail(table, glyphLine, "rows of different widths");
            for (size_t c = 0; c < width; ++c) {
                if (rows[r][c] == '#')
                    glyph.columns[c] |= (unsigned char)(1u << r);
                else if (rows[r][c] != '.')
                    return fail(table, glyphLine, "rows hold only '#' and '.'");
            }
        }
        rows.clear();
        return 0;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // Tables saved with CRLF line ends read the same as LF ones.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Blank lines and ';' comments may stand anywhere, even between a glyph's rows.
        if (line.empty() || line[0] == ';')
            continue;
        if (line.rfind("glyph ", 0) == 0) {
            if (finish())
                return 1;
            const std::string path = line.substr(6);
            const size_t slash = path.find('/');
            // Exactly one slash is allowed: a folder, then a file name.
            if (slash == std::string::npos || path.find('/', slash + 1) != std::string::npos)
                return fail(table, lineNo, "expected glyph <folder>/<file>");
            Glyph glyph{path.substr(0, slash), path.substr(slash + 1), {}};
            if (!kExpectedCounts.count(glyph.folder))
                return fail(table, lineNo, "unknown folder " + glyph.folder);
            // The name needs at least one character before an .idf ending in any case, and may not
            // contain '..' anywhere.
            if (glyph.name.size() < 5 || lower(glyph.name.substr(glyph.name.size() - 4)) != ".idf" ||
                glyph.name.find("..") != std::string::npos)
                return fail(table, lineNo, "glyph files are named *.idf");
            glyphs.push_back(glyph);
            glyphLine = lineNo;
            continue;
        }
        if (glyphs.empty())
            return fail(table, lineNo, "row before the first glyph");
        rows.push_back(line);
    }
    if (finish())
        return 1;

    // The counts are checked before the output folder is touched, so a bad table leaves the
    // earlier files in place; duplicate names count twice, and the later glyph's file wins.
    for (const auto& entry : kExpectedCounts) {
        // Named members, not a structured binding: the lambda captures it, which clang 14 refuses.
        const auto& folder = entry.first;
        const auto& expected = entry.second;
        const size_t count = size_t(
            std::count_if(glyphs.begin(), glyphs.end(), [&](const Glyph& g) { return g.folder == folder; }));
        if (count != expected)
            return fail(table, 0,
                        folder + " has " + std::to_string(count) + " glyphs, " + std::to_string(expected) +
                            " expected");
    }

    std::error_code ec;
    for (const char* folder : kFolders) {
        const fs::path dir = output / folder;
        fs::create_directories(dir, ec);
        if (ec)
            return fail(table, 0, "cannot create " + dir.string() + ": " + ec.message());
        // Only regular files ending in .idf, in any case, are removed; other files and subfolders
        // stay.
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.is_regular_file() && lower(entry.path().extension().string()) == ".idf")
                fs::remove(entry.path(), ec);
        }
    }
    for (const Glyph& glyph : glyphs) {
        const fs::path file = output / glyph.folder / glyph.name;
        // Truncating replaces any file of the same name; the stream's state after the write
        // catches both a failed open and a failed write.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(glyph.columns.data()), std::streamsize(glyph.columns.size()));
        if (!out)
            return fail(table, 0, "cannot write " + file.string());
    }
    return 0;
}
