// A helper program for the tests of running a child on Windows: what it
// does is the name it is started under (its argv[0]), so one program plays
// every kind of child. Reads and writes its standard handles as bytes.
#include <windows.h>

#include <string>

namespace {

std::string readAll() {
  std::string bytes;
  char block[65536];
  DWORD got = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), block, sizeof block, &got, nullptr) && got > 0) {
    bytes.append(block, got);
  }
  return bytes;
}

void writeAll(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    const DWORD asked =
        static_cast<DWORD>(bytes.size() - done < 65536 ? bytes.size() - done : 65536);
    if (!WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data() + done, asked, &written,
                   nullptr)) {
      return;
    }
    done += written;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 0 ? argv[0] : "";
  if (mode == "copy") {
    writeAll(readAll());
    return 0;
  }
  if (mode == "fails") {
    readAll();
    return 3;
  }
  if (mode == "hangs") Sleep(1000000);
  if (mode == "closes") {
    CloseHandle(GetStdHandle(STD_OUTPUT_HANDLE));
    Sleep(1000000);
  }
  if (mode == "floods") {
    const std::string line(4096, 'y');
    for (;;) writeAll(line);
  }
  // Ended as an access violation ends a program.
  if (mode == "crashes") TerminateProcess(GetCurrentProcess(), 0xC0000005);
  // Any other name is said back, to show how it arrived.
  writeAll(mode);
  return 0;
}
