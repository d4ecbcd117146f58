#include <QString>

namespace zolvent::cli {

// The windows are not part of this build yet: a negative result tells main to print the help.
int runWindows(int, char**, const QString&) { return -1; }

} // namespace zolvent::cli
