/*
 * Keeps the settings pages in tab order, each with its class name, ids and the model codes that
 * show it. OptionPageRowAt uses at(), so an index outside 0 to OPTION_PAGE_COUNT - 1 throws
 * std::out_of_range.
 */
#include "settings/OptionPages.h"

#include "common/ModelTable.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kWifiModels[] = {MODEL_110SPW, MODEL_260HD};
constexpr int kVoltageModels[] = {MODEL_2300HD, MODEL_7100FHD, MODEL_5100FHD, MODEL_6100FHD};
constexpr int kAdvancedModels[] = {MODEL_7100FHD, MODEL_5100FHD, MODEL_6100FHD};

const std::array<OptionPageRow, OPTION_PAGE_COUNT> kRows = {{
    {"CDlgTabOption1", 114, 3011, 899, {}},
    {"CDlgTabOption2", 115, 3012, 901, {}},
    {"CDlgTabOption3", 116, 3013, 900, {}},
    {"CDlgTabOptionWifi", 113, 3014, 903, kWifiModels},
    {"CDlgTabOptionVolt", 112, 3015, 902, kVoltageModels},
    {"CDlgTabOption4", 117, 3016, 898, kAdvancedModels},
}};

}  // namespace

const OptionPageRow& OptionPageRowAt(int index)
{
    return kRows.at(std::size_t(index));
}

bool OptionPageForModel(int index, int code)
{
    const OptionPageRow& row = OptionPageRowAt(index);
    // An empty span matches every code, as it does for the first three pages.
    return row.models.empty() || std::ranges::find(row.models, code) != row.models.end();
}
