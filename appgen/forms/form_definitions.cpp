// The four forms as data: screen, fields (column, row, limit) in asking
// order, title line and extension. The first three share most of their
// layout; the limits are fixed values and often exceed the room in a box.
#include <algorithm>
#include <array>

#include "appgen/forms/form_procedure.h"

namespace appgen {
namespace {

template <size_t... Counts>
constexpr auto join(const std::array<FormField, Counts>&... parts) {
  std::array<FormField, (Counts + ...)> all{};
  size_t next = 0;
  ((std::copy(parts.begin(), parts.end(), all.begin() + static_cast<std::ptrdiff_t>(next)),
    next += Counts),
   ...);
  return all;
}

// clang-format off
// Handle, age, group affils, first name, modem speed, modem type.
constexpr std::array<FormField, 6> kIdentification = {{
    {11, 3, 20}, {35, 3, 3}, {16, 5, 20}, {14, 6, 34}, {15, 7, 34}, {14, 8, 34}}};
// Message to staff, four lines.
constexpr std::array<FormField, 4> kMessageToStaff = {{
    {2, 19, 37}, {2, 20, 37}, {2, 21, 37}, {2, 22, 37}}};
// The top right box's two fields, then the middle right box's "1:" and "2:".
constexpr std::array<FormField, 4> kRightBoxes = {{
    {54, 3, 34}, {56, 5, 34}, {43, 8, 34}, {43, 9, 34}}};
// "tell us a little about ...", seven lines.
constexpr std::array<FormField, 7> kTellUs = {{
    {40, 12, 34}, {40, 13, 34}, {40, 14, 34}, {40, 15, 34}, {40, 16, 34}, {40, 17, 34},
    {40, 18, 34}}};

// Yours modeming; longest art ever done; arts per month.
constexpr auto kArtistFields = join(
    kIdentification, std::to_array<FormField>({{18, 9, 24}, {27, 12, 10}, {22, 15, 24}}),
    kMessageToStaff, kRightBoxes, kTellUs);
// Home phone; known languages; ability; know it well; how long; good at.
constexpr auto kCoderFields = join(
    kIdentification,
    std::to_array<FormField>(
        {{17, 9, 24}, {19, 12, 10}, {23, 13, 24}, {24, 14, 24}, {32, 15, 24}, {25, 16, 24}}),
    kMessageToStaff, kRightBoxes, kTellUs);
// Yours modeming; phreak or not; calls per month.
constexpr auto kCarrierFields = join(
    kIdentification, std::to_array<FormField>({{18, 9, 24}, {25, 12, 10}, {22, 15, 24}}),
    kMessageToStaff, kRightBoxes, kTellUs);

constexpr std::array<FormField, 28> kBbsSiteFields = {{
    // identification
    {10, 4, 20}, {35, 4, 3}, {16, 6, 20}, {14, 7, 34}, {15, 8, 34}, {14, 9, 34}, {18, 10, 24},
    // BBS references: name and area code, three times
    {5, 15, 10}, {33, 15, 24}, {5, 16, 37}, {33, 16, 37}, {5, 17, 37}, {33, 17, 37},
    // BBS information
    {6, 20, 34}, {10, 21, 34}, {15, 22, 34},
    // games, utilities
    {49, 4, 34}, {49, 5, 34}, {49, 6, 34}, {49, 9, 34}, {49, 10, 34},
    // user references and their area codes
    {43, 13, 34}, {74, 13, 34}, {43, 14, 34}, {74, 14, 34},
    // applying for
    {44, 17, 34}, {44, 18, 34}, {44, 19, 34},
}};
// clang-format on

static_assert(kArtistFields.size() == 24);
static_assert(kCoderFields.size() == 27);
static_assert(kCarrierFields.size() == 24);

}  // namespace

const FormDefinition kArtistFormDefinition{StoredScreen::kArtistForm, kArtistFields,
                                           "           ARTIST APP", ".ART"};
const FormDefinition kCoderFormDefinition{StoredScreen::kCoderForm, kCoderFields, "     CODER APP",
                                          ".COD"};
const FormDefinition kCarrierFormDefinition{StoredScreen::kCarrierForm, kCarrierFields,
                                            " CARRIER APP", ".CAR"};
const FormDefinition kBbsSiteFormDefinition{StoredScreen::kBbsSiteForm, kBbsSiteFields,
                                            "BBS SITE APP", ".DIS"};

}  // namespace appgen
