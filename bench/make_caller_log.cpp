// Writes a realistic caller log of the host's layout, deterministically:
// the same arguments always give the same bytes. Lines end in CR LF; about
// a third of the callers are written "LAST, FIRST", so that a comma stands
// before the marker; some speeds are none of the usual configured rates;
// some lines carry no marker at all.
//
//   make_caller_log OUTPUT BYTES [SEED]

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Random {
  std::uint64_t state;
  std::uint64_t next() {  // splitmix64
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
};

const char* const kFirst[] = {"JOHN", "MARY", "PETER", "LINDA", "DAVE", "SUSAN", "MIKE", "KAREN", "TOM", "ANNA",
                              "STEVE", "JULIE", "RICK", "DEBBIE", "PAUL", "SANDY", "GARY", "NANCY", "BOB", "LISA"};
const char* const kLast[] = {"SMITH", "JONES", "MILLER", "DAVIS", "WILSON", "MOORE", "TAYLOR", "CLARK",
                             "HALL", "YOUNG", "KING", "WRIGHT", "HILL", "GREEN", "BAKER", "NELSON"};
// Weighted towards the modems boards saw most; 21600, 31200 and 38400 are
// speeds that a usual configuration does not count.
const int kSpeeds[] = {300,   1200,  2400,  2400,  2400,  9600,  9600,  14400, 14400, 14400,
                       16800, 19200, 21600, 28800, 28800, 31200, 33600, 38400, 57600, 115200};
const char* const kEvents[] = {"*** Nightly maintenance started ***", "*** Message base packed ***",
                               "*** Local login by the sysop ***", "*** Carrier lost during logon ***"};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_caller_log OUTPUT BYTES [SEED]\n");
    return 2;
  }
  const long long target = std::atoll(argv[2]);
  Random random{argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1995};
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::vector<char> buffer(1 << 20);
  std::setvbuf(out, buffer.data(), _IOFBF, buffer.size());

  long long written = 0;
  char line[160];
  while (written < target) {
    int n;
    if (random.below(40) == 0) {
      n = std::snprintf(line, sizeof line, "%s\r\n", kEvents[random.below(4)]);
    } else {
      const char* first = kFirst[random.below(20)];
      const char* last = kLast[random.below(16)];
      char name[48];
      if (random.below(3) == 0) {
        std::snprintf(name, sizeof name, "%s, %s", last, first);
      } else {
        std::snprintf(name, sizeof name, "%s %s", first, last);
      }
      // Calls cluster in the evening.
      int hour = random.below(24);
      if (random.below(2) == 0) hour = 17 + random.below(7);
      const int year = 1990 + random.below(37);
      n = std::snprintf(line, sizeof line, "%s called at %02d:%02d:%02d on %02d-%02d-%02d using Node %2d @ %6d baud\r\n",
                        name, hour, random.below(60), random.below(60), 1 + random.below(12), 1 + random.below(28),
                        year % 100, 1 + random.below(4), kSpeeds[random.below(20)]);
    }
    std::fwrite(line, 1, static_cast<std::size_t>(n), out);
    written += n;
  }
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
