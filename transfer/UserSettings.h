#pragma once

#include <array>

namespace transfer {

// The old database keeps a user's interface settings as positional flag
// texts; each entry names the text, the 1-based position in it and the
// setting it becomes. FMAINBAR's position 18 has no setting any more.
enum FlagColumn { FMAINBAR, FCHILDBAR, FOTHERSET };
inline constexpr std::array<const char*, 3> flagColumnNames { "FMAINBAR", "FCHILDBAR",
    "FOTHERSET" };

struct FlagSetting {
    FlagColumn column;
    int position;
    const char* name;
};

inline constexpr std::array<FlagSetting, 33> flagSettings { {
    { FMAINBAR, 1, "btnJournal" },
    { FMAINBAR, 2, "btnSale" },
    { FMAINBAR, 3, "btnReturn" },
    { FMAINBAR, 4, "btnSupply" },
    { FMAINBAR, 5, "btnReValuation" },
    { FMAINBAR, 6, "btnWriteOff" },
    { FMAINBAR, 7, "btnPack" },
    { FMAINBAR, 8, "btnGoods" },
    { FMAINBAR, 9, "btnUnits" },
    { FMAINBAR, 10, "btnWarranty" },
    { FMAINBAR, 11, "btnSuppliers" },
    { FMAINBAR, 12, "btnBuyers" },
    { FMAINBAR, 13, "btnMyOrg" },
    { FMAINBAR, 14, "btnPriceLabel" },
    { FMAINBAR, 15, "btnPriceList" },
    { FMAINBAR, 16, "btnStoreAmount" },
    { FMAINBAR, 17, "btnReportSale" },
    { FMAINBAR, 19, "btnVisualSet" },
    { FMAINBAR, 20, "btnBarCode" },
    { FCHILDBAR, 1, "btnMenu" },
    { FCHILDBAR, 2, "btnNewGroup" },
    { FCHILDBAR, 3, "btnEditGroup" },
    { FCHILDBAR, 4, "btnDelGroup" },
    { FCHILDBAR, 5, "btnNewItem" },
    { FCHILDBAR, 6, "btnCopyItem" },
    { FCHILDBAR, 7, "btnEditItem" },
    { FCHILDBAR, 8, "btnDelItem" },
    { FCHILDBAR, 9, "btnCopyText" },
    { FCHILDBAR, 10, "btnFindItem" },
    { FOTHERSET, 1, "chkGiveNonCash" },
    { FOTHERSET, 2, "chkPayNoncash" },
    { FOTHERSET, 3, "chkViewPurch" },
    { FOTHERSET, 4, "chkViewOtherUser" },
} };

} // namespace transfer
