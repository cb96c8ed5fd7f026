#include "app/menu.h"
#include "platform/platform.h"

int main() {
  startPlatform();
  endProcess(runMainMenu());
}
