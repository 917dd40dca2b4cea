#pragma once
// The pages of the settings dialog in tab order: which class, template, window id and tab title
// each has, and which model codes show it. The widgets that fill a row live with the dialog; a row
// nobody fills yet simply gives no tab.

#include "platform/WinTypes.h"

#include <span>

enum OptionPageIndex {
    OPTION_PAGE_DRIVING,
    OPTION_PAGE_PARKING,
    OPTION_PAGE_GENERAL,
    OPTION_PAGE_WIFI,
    OPTION_PAGE_VOLTAGE,
    OPTION_PAGE_ADVANCED,
    OPTION_PAGE_COUNT
};

struct OptionPageRow {
    const char* className;
    UINT templateId;
    UINT windowId;
    UINT titleId;
    std::span<const int> models;  // empty: every model
};

// Window id of the tab control that hosts the pages.
inline constexpr UINT kOptionTabCtrlId = 3001;

const OptionPageRow& OptionPageRowAt(int index);
// Whether the page of a row belongs to a model code.
bool OptionPageForModel(int index, int code);
