// Pictures a test compares with the committed reference pictures beside it.
// SELENODIA_UPDATE_REFERENCE=1 makes such tests write their pictures over
// the references instead (each data folder's README says which test makes
// which picture); otherwise a picture must match its reference pixel for
// pixel.
#ifndef SELENODIA_TESTSUPPORT_REFERENCE_PICTURE_H
#define SELENODIA_TESTSUPPORT_REFERENCE_PICTURE_H

#include <filesystem>
#include <string>

namespace selenodia::test {

// Whether this run writes the reference pictures anew.
bool UpdatingReferences();

// Where a test takes the picture it compares with `reference`: the
// reference itself while updating, else the file of that name in `scratch`.
std::filesystem::path ShotPath(const std::filesystem::path& reference, const std::filesystem::path& scratch);

// Empty when the PNG `taken` shows what the PNG `reference` shows, pixel for
// pixel in red, green and blue (screens have no alpha), and always while
// updating. Else one line saying how they differ (unreadable, sizes, or
// how many pixels), with the taken picture kept as actual-NAME in the
// temporary folder for a look.
std::string DifferenceFromReference(const std::filesystem::path& taken, const std::filesystem::path& reference);

}  // namespace selenodia::test

#endif
