// voran: reads the model VRIN.txt of the current directory, optimizes it and
// writes the report VROut.txt. No arguments, no console input.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <new>

#include "driver/run.h"
#include "runtime/termination.h"

int main() {
  // Every table and scalar starts at 0.
  std::unique_ptr<voran::Model> model(new (std::nothrow) voran::Model());
  if (!model) {
    std::fputs("Program too big", stdout);
    return voran::kProgramTooBigExit;
  }
  // Clearing the screen is for a person at a terminal; logs and pipes get
  // only the error message.
  if (isatty(STDERR_FILENO)) {
    static const char kClearScreen[] = "\x1b[2J\x1b[H";
    [[maybe_unused]] const ssize_t ignored =
        write(STDERR_FILENO, kClearScreen, sizeof kClearScreen - 1);
  }
  return voran::runInCurrentDirectory(*model).exitStatus;
}
