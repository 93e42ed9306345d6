#pragma once
// The contact sheet of a batch run: what the run made, to look at rather
// than read. Beside the outputs of each folder the run wrote into:
//
//  - "contact_sheet.html", one page with no script and nothing fetched from
//    the network: every output in a grid (APNGs play where they stand), each
//    with its file name, the picture it came from and its size in bytes, and
//    the pictures that failed with their error in the warning colour. It
//    only names files of its own folder, by relative address.
//  - "contact_sheet.png", a still montage of the fixed icons or of the
//    animations' static previews, at most MONTAGE_MAX_TILES tiles; beyond
//    that the last tile says how many more there are ("+N").
//
// A run without an output folder writes beside each picture: each folder
// then gets the sheet of what went into it.
//
//   ContactSheetBuilder sheet(engine);
//   for each picture result r, in list order: sheet.add(r);
//   const ContactSheetFiles files = write_contact_sheets(sheet.sheets(), engine);
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_engine.h"
#include "platform/json_format.h"
#include "imaging/image.h"

namespace elvarin {

inline constexpr std::string_view CONTACT_SHEET_PAGE = "contact_sheet.html";
inline constexpr std::string_view CONTACT_SHEET_MONTAGE = "contact_sheet.png";
// Enough to see a large run at a glance while the montage stays a few megabytes.
inline constexpr std::size_t MONTAGE_MAX_TILES = 400;

// The batch window's "Planche contact" choice, kept in the settings file
// under this key; on when the file does not say.
inline constexpr const char* CONTACT_SHEET_SETTING = "batch_contact_sheet";
bool contact_sheet_wanted(const ojson& settings);
void set_contact_sheet_wanted(ojson& settings, bool wanted);

struct SheetOutput {
    std::string picture_name;    // the picture it came from, without folder
    std::string file_name;       // without folder
    std::uintmax_t size_bytes = 0;
    bool animated = false;
    std::string still_name;      // animated: its static preview's file name; empty when there is none
    std::uintmax_t still_bytes = 0;
};

struct SheetFailure {
    std::string picture_name;
    std::string error;
};

// One folder's sheet. Entries keep the run's order.
struct ContactSheet {
    std::filesystem::path folder;
    BatchMode mode = BatchMode::anim;
    std::size_t pictures = 0;  // pictures of the run whose outputs go to this folder
    std::vector<SheetOutput> outputs;
    std::vector<SheetFailure> failures;
};

class ContactSheetBuilder {
public:
    explicit ContactSheetBuilder(const BatchEngine& engine);
    // Takes one picture's result (sizes are read now, right after it was written).
    void add(const PictureResult& result);
    // The folders that got an output or a failure, in the order the run first reached them.
    const std::vector<ContactSheet>& sheets() const { return sheets_; }

private:
    ContactSheet& sheet_for(const std::filesystem::path& folder);
    const BatchEngine& engine_;
    std::vector<ContactSheet> sheets_;
};

// The files the run's sheets would be written to, in writing order (each
// folder's montage, then its page), each refused when it is one of the run's
// pictures or outputs: for a dry run, which writes none of them.
struct PlannedSheetFile {
    std::filesystem::path path;
    bool refused = false;
};
std::vector<PlannedSheetFile> planned_contact_sheet_files(const BatchEngine& engine);

// The page, in the interface language; it links the montage only when one was written beside it.
std::string contact_sheet_html(const ContactSheet& sheet, bool links_montage);

// Where the montage puts its tiles: `columns` × `rows` cells of CELL px, the
// icon's 128 × 128 box at MARGIN px inside each cell.
struct MontageLayout {
    static constexpr int BOX = 128;
    static constexpr int MARGIN = 8;
    static constexpr int CELL = BOX + 2 * MARGIN;
    int columns = 0;
    int rows = 0;
    std::size_t icon_tiles = 0;  // tiles that show an icon
    std::size_t more = 0;        // outputs left out; the last tile shows "+more" when > 0
    int width() const { return columns * CELL; }
    int height() const { return rows * CELL; }
    // Top-left corner of the icon box of tile `index`.
    Point box_origin(std::size_t index) const;
};
MontageLayout montage_layout(std::size_t outputs);

// The montage's colours: the page behind the cells and the box behind each icon.
inline constexpr Rgba MONTAGE_BACKGROUND{0x0d, 0x0d, 0x0f, 255};
inline constexpr Rgba MONTAGE_BOX{0x1c, 0x22, 0x30, 255};

// The still montage of the sheet's outputs, read from its folder. An icon
// larger than the box is reduced to fit it (aspect kept), a smaller one is
// centred; a still that cannot be read leaves its box empty.
Image contact_sheet_montage(const ContactSheet& sheet);

struct ContactSheetFiles {
    std::vector<std::filesystem::path> pages;  // every page written, the first folder's first
    std::vector<LogLine> lines;                // for the run log: where each sheet went, or why not
};

// Writes each sheet's page and montage. A sheet file never replaces one of
// the run's input pictures or a file the run names as an output; a failure
// is reported in the lines and the other files are still written.
ContactSheetFiles write_contact_sheets(const std::vector<ContactSheet>& sheets, const BatchEngine& engine);
// The same for a caller that names the files a sheet must never replace itself
// (a project build, whose outputs come from several runs and earlier builds).
ContactSheetFiles write_contact_sheets(const std::vector<ContactSheet>& sheets,
                                       const std::set<std::filesystem::path>& protected_paths);

}  // namespace elvarin
