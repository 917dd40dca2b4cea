#include "settings/OptionPages.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kWifiModels[] = {203, 206};
constexpr int kVoltageModels[] = {302, 304, 305, 306};
constexpr int kAdvancedModels[] = {304, 305, 306};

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
    return row.models.empty() || std::ranges::find(row.models, code) != row.models.end();
}
