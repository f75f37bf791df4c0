// The benchmark's reference for a gzip'd caller log: the plainest zlib
// loop that reads the whole file decompressed, gzread into a buffer, and
// counts its line ends. It prints the count, as wc -l would.
//
//   gzread_lines FILE.gz

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gzread_lines FILE.gz\n");
    return 2;
  }
  gzFile in = gzopen(argv[1], "rb");
  if (!in) {
    std::perror(argv[1]);
    return 1;
  }
  // zlib's own input buffer is 8 KiB unless told otherwise; 128 KiB spares
  // the loop most of its read calls. A request of at least twice that is
  // inflated straight into the caller's buffer.
  gzbuffer(in, 128 << 10);
  std::vector<char> buffer(1 << 20);
  long long lines = 0;
  for (;;) {
    const int n = gzread(in, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (n < 0) {
      int code;
      std::fprintf(stderr, "%s: %s\n", argv[1], gzerror(in, &code));
      return 1;
    }
    if (n == 0) break;
    lines += std::count(buffer.data(), buffer.data() + n, '\n');
  }
  if (gzclose(in) != Z_OK) {
    std::fprintf(stderr, "%s: read error\n", argv[1]);
    return 1;
  }
  std::printf("%lld\n", lines);
  return 0;
}
