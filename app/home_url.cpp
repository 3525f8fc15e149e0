// HomeUrl, fixed when the program is built: the one file of the application
// that each program compiles for its own address.
#include "app/main_view.h"

namespace app {

const char kHomeUrl[] = HOME_URL;

}  // namespace app
