#include "app/StartupStandIns.h"

namespace standin {

void ShowNetworkSettings() {}

}  // namespace standin
