/*
 * Gives each checked output step of the solver its own pair of numbers, which the report hands to
 * CheckIo directly or through ReportWriter::EndLine. The second numbers are all different, so a
 * pair identifies one step; a new place needs an unused one.
 */
#pragma once
// The stopping places of the solver (segment 5).

#include "console/io_error.h"

namespace merko::places {

// The trace's title block
inline constexpr IoPlace kTraceTitleOpening{0x0005, 0x0010};
// The numbers do not follow the order of the list: 0x0011, skipped here, belongs to kTraceColumn.
inline constexpr IoPlace kTraceTitleLine1{0x0005, 0x0012};
inline constexpr IoPlace kTraceTitleLine2{0x0005, 0x0013};
inline constexpr IoPlace kTraceTitleClosing{0x0005, 0x0014};

// The trace's step lines
inline constexpr IoPlace kTraceColumn{0x0005, 0x0011};
inline constexpr IoPlace kTraceExchangeOpening{0x0005, 0x0015};
inline constexpr IoPlace kTraceExchange{0x0005, 0x0016};
inline constexpr IoPlace kTraceAddition{0x0005, 0x0017};

// The solution report
inline constexpr IoPlace kReportVectorHeading{0x0005, 0x0020};
inline constexpr IoPlace kReportVectorGap{0x0005, 0x0040};
inline constexpr IoPlace kReportVectorTop{0x0005, 0x0041};
inline constexpr IoPlace kReportVectorRow{0x0005, 0x0042};
// Checked with the line still open, unlike the rows above it.
inline constexpr IoPlace kReportVectorBottom{0x0005, 0x0043};
inline constexpr IoPlace kReportSetHeading{0x0005, 0x0044};
inline constexpr IoPlace kReportSetGap{0x0005, 0x0045};
inline constexpr IoPlace kReportSetTop{0x0005, 0x0046};
inline constexpr IoPlace kReportSetFirstRow{0x0005, 0x0047};
inline constexpr IoPlace kReportSetSecondRow{0x0005, 0x0048};
inline constexpr IoPlace kReportSetRow{0x0005, 0x0049};
inline constexpr IoPlace kReportSetBottom{0x0005, 0x004A};
inline constexpr IoPlace kReportListingHeading{0x0005, 0x004B};
inline constexpr IoPlace kReportListingRow{0x0005, 0x004C};
// These two come first in a printed report, before any verdict or vector.
inline constexpr IoPlace kReportCurrentMatrix{0x0005, 0x004D};
inline constexpr IoPlace kReportReducedMatrix{0x0005, 0x004E};
inline constexpr IoPlace kReportUnsolvable{0x0005, 0x004F};
inline constexpr IoPlace kReportPrinterEnd{0x0005, 0x0050};
// The gap is the line end before a note, the other place the note's text; the exact note has the
// same pair.
inline constexpr IoPlace kReportNoteGap{0x0005, 0x0051};
inline constexpr IoPlace kReportNote{0x0005, 0x0052};
inline constexpr IoPlace kReportExactNoteGap{0x0005, 0x0053};
inline constexpr IoPlace kReportExactNote{0x0005, 0x0054};

}  // namespace merko::places
