/*
 * Builds the version text from APP_VERSION and whether the automatic update check was built in.
 */
#include "app/version.h"

#include "update/update_check.h"

namespace elvarin {

std::string version_text() {
    return std::string(APP_VERSION) + "\nautomatic update check at start-up: " +
           (automatic_check_built_in() ? "on (ELVARIN_NO_UPDATE_CHECK=1 skips it)" : "left out of this build") + '\n';
}

}  // namespace elvarin
