#include "console/help_screen.h"

namespace merko {

void ShowHelp(Console& console) { (void)console; }

}  // namespace merko
