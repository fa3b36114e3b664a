// The tuning files read back by readers written here from the formats'
// definitions, the Scala scale and keyboard mapping and the MIDI Tuning
// Standard's bulk dump, and every pitch held to the exact value to the
// file's precision: N's steps, a moment-of-symmetry scale of N, a join's in
// POTE and a just scale; and the faults of their options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

namespace {

// A Scala scale: lines beginning with ! are comments; the first other line
// is the description, the next the number of notes, then a pitch a line,
// in cents where it has a period and a ratio a/b (or a whole number)
// where it has none.
struct sclfile {
  bool read = false;
  std::string description;
  std::vector<std::string> pitches;
  std::vector<long double> cents;
};

sclfile readscl(const std::string &text) {
  sclfile f;
  std::istringstream in(text);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line))
    if (line.empty() || line[0] != '!') lines.push_back(line);
  if (lines.size() < 2) return f;
  f.description = lines[0];
  const long count = std::strtol(lines[1].c_str(), nullptr, 10);
  if (count < 1 || lines.size() != static_cast<size_t>(count) + 2) return f;
  for (size_t i = 2; i < lines.size(); ++i) {
    std::string p = lines[i];
    p = p.substr(p.find_first_not_of(' '));
    f.pitches.push_back(p);
    if (p.find('.') != std::string::npos) {
      f.cents.push_back(std::strtold(p.c_str(), nullptr));
    } else {
      const size_t bar = p.find('/');
      const long double a = std::strtold(p.substr(0, bar).c_str(), nullptr);
      const long double b =
          bar == std::string::npos
              ? 1
              : std::strtold(p.substr(bar + 1).c_str(), nullptr);
      f.cents.push_back(1200 * std::log2(a / b));
    }
  }
  f.read = true;
  return f;
}

// A Scala keyboard mapping: the map size, the first and last notes, the
// middle note, the reference note, its frequency and the formal octave's
// degree, then as many entries as the size, each a degree or x, no key
// (-1 here).
struct kbmfile {
  bool read = false;
  long size, first, last, middle, reference, octave;
  long double frequency;
  std::vector<long> map;
};

kbmfile readkbm(const std::string &text) {
  kbmfile f;
  std::istringstream in(text);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line))
    if (line.empty() || line[0] != '!') lines.push_back(line);
  if (lines.size() < 7) return f;
  f.size = std::stol(lines[0]);
  f.first = std::stol(lines[1]);
  f.last = std::stol(lines[2]);
  f.middle = std::stol(lines[3]);
  f.reference = std::stol(lines[4]);
  f.frequency = std::strtold(lines[5].c_str(), nullptr);
  f.octave = std::stol(lines[6]);
  for (size_t i = 7; i < lines.size(); ++i)
    f.map.push_back(lines[i] == "x" ? -1 : std::stol(lines[i]));
  f.read = lines.size() == static_cast<size_t>(7 + f.size);
  return f;
}

// A bulk tuning dump: F0 7E, device, 08 01, program, a name of 16 bytes,
// 128 keys of three 7-bit bytes, the checksum of the bytes from 7E on, F7.
// Each key's tuning in semitones, or -1 for no change, 7F 7F 7F.
struct syxfile {
  bool read = false;
  std::string name;
  std::vector<long double> keys;
};

syxfile readsyx(const std::string &bytes) {
  syxfile f;
  if (bytes.size() != 408) return f;
  const auto byte = [&](size_t i) {
    return static_cast<unsigned char>(bytes[i]);
  };
  // Every device (7F) and program 0.
  if (byte(0) != 0xF0 || byte(1) != 0x7E || byte(2) != 0x7F ||
      byte(3) != 0x08 || byte(4) != 0x01 || byte(5) != 0x00 ||
      byte(407) != 0xF7)
    return f;
  unsigned checksum = 0;
  for (size_t i = 1; i < 406; ++i) {
    if (byte(i) > 0x7F) return f;
    checksum ^= byte(i);
  }
  if ((checksum & 0x7F) != byte(406)) return f;
  f.name = bytes.substr(6, 16);
  for (int k = 0; k < 128; ++k) {
    const unsigned x = byte(22 + 3 * k), y = byte(23 + 3 * k),
                   z = byte(24 + 3 * k);
    f.keys.push_back(x == 0x7F && y == 0x7F && z == 0x7F
                         ? -1
                         : x + (y * 128 + z) / 16384.0L);
  }
  f.read = true;
  return f;
}

// Real-time single-note tuning changes of the 128 keys in two messages:
// F0 7F, device 7F, 08 02, program 0, the count, 64, then each key's
// number and three 7-bit bytes of its tuning as in the dump, and F7.
syxfile readmts(const std::string &bytes) {
  syxfile f;
  if (bytes.size() != 2 * (7 + 64 * 4 + 1)) return f;
  const auto byte = [&](size_t i) {
    return static_cast<unsigned char>(bytes[i]);
  };
  for (size_t at = 0; at < bytes.size(); at += 7 + 64 * 4 + 1) {
    const unsigned char head[7] = {0xF0, 0x7F, 0x7F, 0x08, 0x02, 0x00, 64};
    for (size_t i = 0; i < 7; ++i)
      if (byte(at + i) != head[i]) return f;
    if (byte(at + 7 + 64 * 4) != 0xF7) return f;
    for (size_t i = at + 1; i < at + 7 + 64 * 4; ++i)
      if (byte(i) > 0x7F) return f;
    for (size_t k = 0; k < 64; ++k) {
      const size_t key = at + 7 + 4 * k;
      if (byte(key) != f.keys.size()) return f;
      const unsigned x = byte(key + 1), y = byte(key + 2), z = byte(key + 3);
      f.keys.push_back(x == 0x7F && y == 0x7F && z == 0x7F
                           ? -1
                           : x + (y * 128 + z) / 16384.0L);
    }
  }
  f.read = true;
  return f;
}

// The cents of any degree of a scale of degrees in cents, the last the
// period: below 0 and past the period, by whole periods.
long double degreecents(const std::vector<long double> &cents, long d) {
  const long n = static_cast<long>(cents.size());
  long q = d / n;
  long r = d % n;
  if (r < 0) {
    r += n;
    --q;
  }
  return q * cents[n - 1] + (r == 0 ? 0 : cents[r - 1]);
}

// Every key of a dump at its nearest 1/16384 of a semitone, key k being
// degree k less the base note, or no change where that is below note 0 or
// is 127 and 16383/16384, the code of no change, or above; the count of
// keys left as they are. Within 10^-9 of a rounding's edge either is right.
template <typename centsof>
int expectkeys(const syxfile &f, centsof cents, int base, long double hz,
               const std::string &what) {
  int unplaced = 0;
  const auto placed = [](long double semitones) {
    const long double units = std::nearbyint(semitones * 16384);
    return units >= 0 && units < 128 * 16384 - 1;
  };
  for (int k = 0; k < 128; ++k) {
    const long double want =
        69 + 12 * std::log2(hz / 440.0L) + cents(k - base) / 100;
    const bool below = placed(want - 1e-9L), above = placed(want + 1e-9L);
    if (f.keys[k] == -1) ++unplaced;
    if (below != above) continue;
    if (!below) {
      EXPECT_EQ(f.keys[k], -1) << what << " key " << k;
    } else {
      EXPECT_NEAR(static_cast<double>(f.keys[k]), static_cast<double>(want),
                  0.5 / 16384 + 1e-9)
          << what << " key " << k;
    }
  }
  return unplaced;
}

int expectkeys(const syxfile &f, const std::vector<long double> &cents,
               int base, long double hz, const std::string &what) {
  return expectkeys(
      f, [&](long d) { return degreecents(cents, d); }, base, hz, what);
}

std::vector<long double> equalcents(long n) {
  std::vector<long double> cents;
  for (long k = 1; k <= n; ++k) cents.push_back(1200.0L * k / n);
  return cents;
}

TEST(Tuning, TheStepsOfNInEachFile) {
  for (long n : {1L, 2L, 5L, 12L, 19L, 31L, 72L, 311L, 1000L, 100003L}) {
    const std::string at = std::to_string(n);
    const sclfile scl = readscl(command({"-f", "scl", at}).out);
    ASSERT_TRUE(scl.read) << n;
    ASSERT_EQ(scl.cents.size(), static_cast<size_t>(n));
    EXPECT_EQ(scl.pitches.back(), "2/1") << n;
    for (long k = 1; k < n; ++k) {
      ASSERT_NE(scl.pitches[k - 1].find('.'), std::string::npos);
      ASSERT_LE(std::fabs(scl.cents[k - 1] - 1200.0L * k / n), 1e-6L)
          << n << " degree " << k;
    }
    const kbmfile kbm = readkbm(command({"-f", "kbm", at}).out);
    ASSERT_TRUE(kbm.read) << n;
    EXPECT_EQ(kbm.size, n <= 128 ? n : 0);
    EXPECT_EQ(kbm.first, 0);
    EXPECT_EQ(kbm.last, 127);
    EXPECT_EQ(kbm.middle, 60);
    EXPECT_EQ(kbm.reference, 60);
    EXPECT_NEAR(static_cast<double>(kbm.frequency), 261.6256, 1e-9);
    EXPECT_EQ(kbm.octave, n);
    for (const char *format : {"syx", "mts"}) {
      const outcome dump = command({"-f", format, at});
      const syxfile syx =
          std::string(format) == "syx" ? readsyx(dump.out) : readmts(dump.out);
      ASSERT_TRUE(syx.read) << n << " " << format;
      const int unplaced = expectkeys(syx, equalcents(n), 60, 261.6256L, at);
      EXPECT_EQ(dump.err.find(std::to_string(unplaced) + " of the 128 keys") !=
                    std::string::npos,
                unplaced > 0)
          << n << " " << format << ": " << dump.err;
    }
  }
}

// Step k of N as a Scala file has it: k / N of 1200 cents rounded half up
// to d decimals, d the least from 6 at which a step, 1200 / N cents, is at
// least 10^-(d - 1), worked out in whole numbers and written a digit at a
// time.
std::string stepcents(long k, long n) {
  __extension__ typedef unsigned __int128 exact;
  int d = 6;
  exact power = 1000000;  // 10^d
  while (d < 12 && 1200 * (power / 10) < static_cast<exact>(n)) {
    ++d;
    power *= 10;
  }
  const exact units = (2 * exact(k) * 1200 * power + n) / (2 * exact(n));
  std::string digits;
  for (exact rest = units;
       digits.size() < static_cast<size_t>(d) + 1 || rest != 0; rest /= 10) {
    if (digits.size() == static_cast<size_t>(d)) digits.insert(0, 1, '.');
    digits.insert(0, 1, static_cast<char>('0' + static_cast<int>(rest % 10)));
  }
  return " " + digits;
}

// Every step of a Scala file of N's steps, to the last digit, against its
// value worked out alone; and for the N whose files are too large to
// read, the first steps of the stream.
TEST(Tuning, EachStepIsItsCentsRoundedHalfUp) {
  std::vector<long> whole;
  for (long n = 1; n <= 260; ++n) whole.push_back(n);
  for (long n : {1000L, 2048L, 4096L, 65537L, 1000000L}) whole.push_back(n);
  for (long n : whole) {
    const std::string text = command({"-f", "scl", std::to_string(n)}).out;
    std::istringstream in(text);
    std::string line;
    for (int i = 0; i < 5; ++i) std::getline(in, line);
    long k = 1;
    for (; k < n && std::getline(in, line); ++k)
      if (line != stepcents(k, n)) break;
    ASSERT_EQ(k, n) << n << ": " << line << " for " << stepcents(k, n);
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, " 2/1") << n;
    EXPECT_FALSE(std::getline(in, line)) << n;
  }
  for (long n : {120000000L, 120000001L, 1200000001L, 2147483647L}) {
    const std::string text =
        firstbytes({"-f", "scl", std::to_string(n)}, "", 1 << 22).out;
    std::istringstream in(text);
    std::string line;
    for (int i = 0; i < 5; ++i) std::getline(in, line);
    long k = 1;
    for (; std::getline(in, line) && !in.eof(); ++k)
      ASSERT_EQ(line, stepcents(k, n)) << n << " step " << k;
    EXPECT_GT(k, 200000) << n;
  }
}

// The largest N: the scale streams, its first steps at once, and the dump
// holds its 128 keys, the name cut at 16 bytes.
TEST(Tuning, TheLargestNStreamsAndItsNameIsCut) {
  const outcome first = firstbytes({"-f", "scl", "2147483647"}, "", 4096);
  EXPECT_NE(first.out.find("\n 2147483647\n"), std::string::npos);
  EXPECT_NE(first.out.find("\n 0.00000056\n 0.00000112\n"), std::string::npos)
      << first.out.substr(0, 200);
  const syxfile syx = readsyx(command({"-f", "syx", "2147483647"}).out);
  ASSERT_TRUE(syx.read);
  EXPECT_EQ(syx.name, "2147483647 equal");
  expectkeys(
      syx, [](long d) { return 1200.0L * d / 2147483647; }, 60, 261.6256L,
      "2147483647");
}

// Each key of the dump and the keyboard mapping's notes and frequency
// follow the base; the note says how many keys the dump leaves as they
// are. At 127:13289.71 key 127 is 127 and 16383/16384 semitones, the code
// of no change.
TEST(Tuning, TheBaseMovesEveryKey) {
  for (const char *base : {"69:440", "0:8.1758", "127:12543.85", "60:1",
                           "127:13289.71", "0:20000", "100:1"}) {
    const std::string text = base;
    const int note = std::stoi(text);
    const long double hz =
        std::strtold(text.c_str() + text.find(':') + 1, nullptr);
    for (const std::string format : {"syx", "mts"}) {
      const outcome dump =
          command({"-f", format, std::string("--base=") + base, "31"});
      const syxfile syx =
          format == "syx" ? readsyx(dump.out) : readmts(dump.out);
      ASSERT_TRUE(syx.read) << base << " " << format;
      const int unplaced = expectkeys(syx, equalcents(31), note, hz, base);
      EXPECT_EQ(dump.err,
                unplaced == 0
                    ? ""
                    : "edoratios: " + std::to_string(unplaced) +
                          " of the 128 keys fall outside MIDI's notes, and "
                          "the " +
                          (format == "syx" ? "dump leaves" : "changes leave") +
                          " their tuning as it is\n")
          << base << " " << format;
      EXPECT_EQ(dump.status, 0) << base;
    }
    const kbmfile kbm = readkbm(
        command({"-f", "kbm", std::string("--base=") + base, "31"}).out);
    ASSERT_TRUE(kbm.read) << base;
    EXPECT_EQ(kbm.middle, note) << base;
    EXPECT_EQ(kbm.reference, note) << base;
    EXPECT_NEAR(static_cast<double>(kbm.frequency), static_cast<double>(hz),
                1e-6)
        << base;
  }
}

// Each key in semitones as a Scala scale and keyboard mapping tune it: key
// k is map entry i mod size, or degree i where the size is 0, for i = k
// less the middle note, and i / size formal octaves; it sounds that
// degree's cents above or below the reference note's at its frequency.
// NaN where the mapping leaves a key out.
std::vector<long double> mappedkeys(const sclfile &scl, const kbmfile &kbm) {
  const auto degreeof = [&](long key) {
    const long i = key - kbm.middle;
    if (kbm.size == 0) return std::make_pair(true, i);
    long q = i / kbm.size, r = i % kbm.size;
    if (r < 0) {
      r += kbm.size;
      --q;
    }
    const long entry = kbm.map[r];
    return std::make_pair(entry >= 0, entry + q * kbm.octave);
  };
  const auto [mapped, reference] = degreeof(kbm.reference);
  std::vector<long double> keys;
  for (long k = 0; k < 128; ++k) {
    const auto [in, degree] = degreeof(k);
    if (!mapped || !in || k < kbm.first || k > kbm.last) {
      keys.push_back(NAN);
      continue;
    }
    const long double cents =
        degreecents(scl.cents, degree) - degreecents(scl.cents, reference);
    keys.push_back(69 + 12 * std::log2(kbm.frequency / 440) + cents / 100);
  }
  return keys;
}

// The keyboard mapping of every kind of scale, read back, and each key as
// it and the scale tune it against the dump's; a scale past 128 degrees is
// mapped linear, with a note.
TEST(Tuning, TheMappingAndTheScaleTuneEachKeyAsTheDump) {
  const std::vector<std::vector<std::string>> cases = {
      {"1"},
      {"12"},
      {"--base=69:440", "19"},
      {"--base=0:20", "7"},
      {"--base=127:3000", "53"},
      {"128"},
      {"129"},
      {"--base=69:440", "1000"},
      {"--mos", "--generator=13", "--notes=19", "31"},
      {"--mos", "--generator=3", "--periods=2", "--notes=8", "22"},
      {"--join=19", "--subgroups=2.3.5", "--notes=12", "12"},
      {"--just", "-l", "5", "--base=62:293.66", "12"},
      {"--just", "-l", "5", "11"},
  };
  for (const std::vector<std::string> &args : cases) {
    const std::string at = testing::PrintToString(args);
    std::vector<std::string> scla = {"-f", "scl"}, kbma = {"-f", "kbm"},
                             syxa = {"-f", "syx"}, mtsa = {"-f", "mts"};
    for (const std::string &a : args) {
      if (a.rfind("--base", 0) != 0) scla.push_back(a);
      kbma.push_back(a);
      syxa.push_back(a);
      mtsa.push_back(a);
    }
    const sclfile scl = readscl(command(scla).out);
    ASSERT_TRUE(scl.read) << at;
    const long degrees = static_cast<long>(scl.cents.size());
    const outcome mapping = command(kbma);
    const kbmfile kbm = readkbm(mapping.out);
    ASSERT_TRUE(kbm.read) << at;
    EXPECT_EQ(kbm.size, degrees <= 128 ? degrees : 0) << at;
    for (long d = 0; d < kbm.size; ++d) EXPECT_EQ(kbm.map[d], d) << at;
    EXPECT_EQ(kbm.octave, degrees) << at;
    EXPECT_EQ(mapping.status, 0) << at;
    EXPECT_EQ(mapping.err,
              degrees <= 128
                  ? ""
                  : "edoratios: the scale has " + std::to_string(degrees) +
                        " degrees, more than MIDI's 128 keys, so the "
                        "keyboard mapping is the linear one, of size 0, "
                        "which some readers refuse\n")
        << at;
    const syxfile syx = readsyx(command(syxa).out);
    ASSERT_TRUE(syx.read) << at;
    const syxfile mts = readmts(command(mtsa).out);
    ASSERT_TRUE(mts.read) << at;
    EXPECT_EQ(mts.keys, syx.keys) << at;
    const std::vector<long double> keys = mappedkeys(scl, kbm);
    for (int k = 0; k < 128; ++k) {
      if (syx.keys[k] == -1) {
        EXPECT_TRUE(keys[k] < 0.5L / 16384 + 1e-6L ||
                    keys[k] > 127 + 16382.5L / 16384 - 1e-6L)
            << at << " key " << k;
      } else {
        EXPECT_NEAR(static_cast<double>(syx.keys[k]),
                    static_cast<double>(keys[k]), 0.5 / 16384 + 1e-6)
            << at << " key " << k;
      }
    }
  }
}

// The chain of the generator laid out in its period, repeated, in cents.
std::vector<long double> chaincents(long n, long g, long periods, long notes) {
  const long period = n / periods;
  const long count = notes / periods;
  std::vector<long> chain;
  for (long i = 0; i < count; ++i) chain.push_back(i * g % period);
  std::sort(chain.begin(), chain.end());
  std::vector<long double> cents;
  for (long i = 1; i < count; ++i) cents.push_back(1200.0L * chain[i] / n);
  cents.push_back(1200.0L * period / n);
  return cents;
}

TEST(Tuning, AScaleOfNIsItsGeneratorsChain) {
  struct mos {
    long n, g, periods, notes;
  };
  for (const mos &m : {mos{12, 5, 1, 7}, mos{31, 13, 1, 19}, mos{31, 18, 1, 12},
                       mos{12, 1, 2, 4}, mos{22, 3, 2, 8}, mos{72, 7, 1, 11}}) {
    const std::vector<std::string> args = {
        "--mos", "--generator=" + std::to_string(m.g),
        "--periods=" + std::to_string(m.periods),
        "--notes=" + std::to_string(m.notes), std::to_string(m.n)};
    const std::string at = testing::PrintToString(args);
    std::vector<std::string> scla = args;
    scla.insert(scla.begin(), {"-f", "scl"});
    const sclfile scl = readscl(command(scla).out);
    ASSERT_TRUE(scl.read) << at;
    const std::vector<long double> want =
        chaincents(m.n, m.g, m.periods, m.notes);
    ASSERT_EQ(scl.cents.size(), want.size()) << at;
    for (size_t i = 0; i < want.size(); ++i)
      EXPECT_LE(std::fabs(scl.cents[i] - want[i]), 1e-6L) << at << " " << i;
    EXPECT_EQ(scl.pitches.back() == "2/1", m.periods == 1) << at;
    std::vector<std::string> syxa = args;
    syxa.insert(syxa.begin(), {"-f", "syx"});
    const syxfile syx = readsyx(command(syxa).out);
    ASSERT_TRUE(syx.read) << at;
    expectkeys(syx, want, 60, 261.6256L, at);
    std::vector<std::string> kbma = args;
    kbma.insert(kbma.begin(), {"-f", "kbm"});
    EXPECT_EQ(readkbm(command(kbma).out).octave, static_cast<long>(want.size()))
        << at;
  }
}

// A join's scale is its POTE generator's chain in a just period.
TEST(Tuning, AJoinsScaleIsInItsPoteTuning) {
  const std::string json =
      command({"--join=19", "--subgroups=2.3.5", "-f", "json", "12"}).out;
  const long double pote =
      std::strtold(json.c_str() + json.find("\"pote\":") + 7, nullptr);
  ASSERT_GT(pote, 500);
  for (long notes : {5L, 7L, 12L}) {
    const sclfile scl =
        readscl(command({"--join=19", "--subgroups=2.3.5",
                         "--notes=" + std::to_string(notes), "-f", "scl", "12"})
                    .out);
    ASSERT_TRUE(scl.read) << notes;
    std::vector<long double> chain;
    for (long i = 0; i < notes; ++i) {
      const long double c = i * pote;
      chain.push_back(c - std::floor(c / 1200) * 1200);
    }
    std::sort(chain.begin(), chain.end());
    ASSERT_EQ(scl.cents.size(), static_cast<size_t>(notes));
    for (long i = 1; i < notes; ++i)
      EXPECT_LE(std::fabs(scl.cents[i - 1] - chain[i]), 1e-6L)
          << notes << " " << i;
    EXPECT_EQ(scl.pitches.back(), "2/1");
  }
}

// The just scale is the ratios of the step table's one limit, each step's.
TEST(Tuning, TheJustScaleIsTheStepTablesRatios) {
  for (const char *n : {"12", "19", "22", "31"}) {
    for (const char *limit : {"5", "7", "13"}) {
      const std::string table = command({"-l", limit, "-f", "csv",
                                         "--val=" + std::string(n) + "p", n})
                                    .out;
      std::vector<std::string> ratios;
      for (size_t line = table.find('\n'); line + 1 < table.size();
           line = table.find('\n', line + 1)) {
        const size_t comma = table.find(',', line);
        ratios.push_back(
            table.substr(comma + 1, table.find('\n', comma) - comma - 1));
      }
      const outcome result = command({"--just", "-l", limit, "-f", "scl",
                                      "--val=" + std::string(n) + "p", n});
      if (std::find(ratios.begin(), ratios.end(), "") != ratios.end()) {
        EXPECT_EQ(result.status, 2) << n << " " << limit;
        continue;
      }
      const sclfile scl = readscl(result.out);
      ASSERT_TRUE(scl.read) << n << " " << limit << result.err;
      ratios.back() = "2/1";
      EXPECT_EQ(scl.pitches, ratios) << n << " " << limit;
    }
  }
}

// The just scale's degrees follow N's steps, and where they do not rise
// the file is written with a note of the first that is not above the one
// before it, read from the file itself; the keyboard mapping, which holds
// no pitch, has none. (Of the 376 just scales of N up to 100 in limits 3
// to 13, 253 do not rise.)
TEST(Tuning, AJustScaleThatDoesNotRiseIsNoted) {
  int scales = 0, falling = 0;
  const auto check = [&](const std::vector<std::string> &args) {
    const std::string at = testing::PrintToString(args);
    std::vector<std::string> all = {"--just", "-f", "scl"};
    all.insert(all.end(), args.begin(), args.end());
    const outcome result = command(all);
    if (result.status == 2) return;
    ASSERT_EQ(result.status, 0) << at;
    const sclfile scl = readscl(result.out);
    ASSERT_TRUE(scl.read) << at;
    ++scales;
    std::string want;
    std::string before = "1/1";
    for (size_t d = 0; d < scl.pitches.size() && want.empty(); ++d) {
      const std::string &p = scl.pitches[d];
      const size_t bar = p.find('/'), was = before.find('/');
      if (std::stoll(p.substr(0, bar)) * std::stoll(before.substr(was + 1)) <=
          std::stoll(before.substr(0, was)) * std::stoll(p.substr(bar + 1)))
        want =
            "edoratios: the just scale's degrees follow N's steps and do "
            "not rise: degree " +
            std::to_string(d + 1) + ", " + p + ", is below degree " +
            std::to_string(d) + ", " + before + "\n";
      before = p;
    }
    falling += !want.empty();
    EXPECT_EQ(result.err, want) << at;
  };
  for (long n = 1; n <= 100; ++n)
    for (const char *limit : {"3", "5", "7", "11", "13"})
      check({"-l", limit, std::to_string(n)});
  EXPECT_GT(falling, 0);
  EXPECT_LT(falling, scales);
  // Vals whose first step is below 1/1.
  check({"-l", "3", "--val=5,7", "5"});
  check({"-l", "3", "--val=7,12", "7"});
  const outcome dump = command({"--just", "-l", "5", "-f", "syx", "11"});
  EXPECT_EQ(dump.status, 0);
  EXPECT_EQ(dump.err,
            "edoratios: 11 of the 128 keys fall outside MIDI's notes, and the "
            "dump leaves their tuning as it is; the just scale's degrees "
            "follow N's steps and do not rise: degree 3, 10/9, is below "
            "degree 2, 6/5\n");
  // All three notes of a MIDI file at once, none cut short.
  const outcome file =
      command({"--just", "-l", "7", "--base=100:12000", "-f", "mid", "100"});
  EXPECT_EQ(file.status, 0);
  EXPECT_EQ(file.err,
            "edoratios: 13 of the 128 keys fall outside MIDI's notes, and the "
            "changes leave their tuning as it is; the scale's period is past "
            "MIDI's last key, so the file plays its degrees 0 to 27 alone; the "
            "just scale's degrees follow N's steps and do not rise: degree 4, "
            "49/48, is below degree 3, 36/35\n");
  const outcome mapping = command({"--just", "-l", "5", "-f", "kbm", "11"});
  EXPECT_EQ(mapping.status, 0);
  EXPECT_EQ(mapping.err, "");
}

// A Standard MIDI File as its definition has it: the chunk MThd of length
// 6, its format, track count and division, then one MTrk chunk whose
// length is that of the bytes that follow; in the track, events each after
// a variable-length delta time: meta events FF, type, length, data; SysEx
// events F0, length, the rest of the message; channel messages of a status
// byte and data bytes below 80 (running status kept). Read, the events
// each at their tick: the tempo, the texts, the SysEx messages with their
// F0 put back, the controllers, and each note's key, velocity, start and
// end; `ended` where the track closes with FF 2F 00 and nothing after.
struct note {
  long key, velocity, start, end;
};

struct midfile {
  bool read = false;
  long format = -1, tracks = -1, division = -1;
  std::vector<std::pair<long, long>> tempos;  // tick, microseconds
  std::vector<std::string> texts;
  std::string sysex;
  std::vector<long> sysexticks;
  std::vector<std::vector<long>> controllers;  // tick, channel, number, value
  std::vector<note> notes;
  bool ended = false;
};

midfile readmid(const std::string &bytes) {
  midfile f;
  const auto byte = [&](size_t i) {
    return static_cast<long>(static_cast<unsigned char>(bytes[i]));
  };
  const auto big = [&](size_t i, int count) {
    long v = 0;
    for (int k = 0; k < count; ++k) v = v * 256 + byte(i + k);
    return v;
  };
  if (bytes.size() < 22 || bytes.compare(0, 4, "MThd") != 0 || big(4, 4) != 6 ||
      bytes.compare(14, 4, "MTrk") != 0 ||
      big(18, 4) != static_cast<long>(bytes.size()) - 22)
    return f;
  f.format = big(8, 2);
  f.tracks = big(10, 2);
  f.division = big(12, 2);
  size_t at = 22;
  bool bad = false;
  const auto quantity = [&]() {
    long v = 0;
    for (int k = 0; k < 4 && at < bytes.size(); ++k) {
      const long b = byte(at++);
      v = v * 128 + (b & 0x7F);
      if (b < 0x80) return v;
    }
    bad = true;
    return v;
  };
  long tick = 0, status = 0;
  std::vector<note> sounding;
  while (!bad && !f.ended && at < bytes.size()) {
    tick += quantity();
    if (bad || at >= bytes.size()) return f;
    long first = byte(at);
    if (first == 0xFF) {
      if (at + 2 > bytes.size()) return f;
      const long type = byte(at + 1);
      at += 2;
      const size_t length = static_cast<size_t>(quantity());
      if (bad || at + length > bytes.size()) return f;
      const std::string data = bytes.substr(at, length);
      at += length;
      if (type == 0x51 && length == 3)
        f.tempos.push_back({tick, big(at - 3, 3)});
      if (type == 0x01) f.texts.push_back(data);
      if (type == 0x2F) f.ended = length == 0;
      continue;
    }
    if (first == 0xF0) {
      ++at;
      const size_t length = static_cast<size_t>(quantity());
      if (bad || length == 0 || at + length > bytes.size()) return f;
      for (size_t i = at; i + 1 < at + length; ++i)
        if (byte(i) > 0x7F) return f;
      if (byte(at + length - 1) != 0xF7) return f;
      f.sysex += '\xF0' + bytes.substr(at, length);
      f.sysexticks.push_back(tick);
      at += length;
      continue;
    }
    if (first >= 0x80) {
      if (first >= 0xF0) return f;
      status = first;
      ++at;
    }
    if (status == 0) return f;
    const int datacount = (status >> 4) == 0xC || (status >> 4) == 0xD ? 1 : 2;
    if (at + datacount > bytes.size()) return f;
    long data[2] = {0, 0};
    for (int k = 0; k < datacount; ++k) {
      data[k] = byte(at++);
      if (data[k] > 0x7F) return f;
    }
    const long kind = status >> 4, channel = status & 0x0F;
    if (kind == 0xB) f.controllers.push_back({tick, channel, data[0], data[1]});
    if (kind == 0x9 && data[1] > 0) {
      sounding.push_back({data[0], data[1], tick, -1});
    } else if (kind == 0x8 || kind == 0x9) {
      for (size_t i = 0; i < sounding.size(); ++i)
        if (sounding[i].key == data[0]) {
          sounding[i].end = tick;
          f.notes.push_back(sounding[i]);
          sounding.erase(sounding.begin() + static_cast<long>(i));
          break;
        }
    }
  }
  f.read = !bad && f.ended && at == bytes.size() && sounding.empty();
  return f;
}

// The MIDI file of each kind of scale read back: one track at 480 ticks a
// quarter, the tempo, the text naming the scale and its base as the other
// files name it, the real-time changes of -f mts to the byte, tuning bank
// and program 0 chosen on channel 1, and each degree up to the period a
// quarter note from the base key; a period past key 127 plays up to it,
// with a note.
TEST(Tuning, TheMidiFileTunesTheKeysAndPlaysTheScale) {
  const std::vector<std::vector<std::string>> cases = {
      {"12"},
      {"31"},
      {"1"},
      {"--base=69:440", "19"},
      {"--base=100:3000", "72"},
      {"--mos", "--generator=18", "--notes=7", "31"},
      {"--mos", "--generator=3", "--periods=2", "--notes=8", "22"},
      {"--just", "-l", "5", "--base=62:293.66", "12"},
      // A join named by a val of many warts, whose name runs past 512 bytes.
      {"--join=19",
       "--val=12" + std::string(200, 'b') + std::string(200, 'c') +
           std::string(200, 'd'),
       "-l", "7", "--notes=7", "12"},
  };
  for (const std::vector<std::string> &args : cases) {
    const std::string at = testing::PrintToString(args);
    std::vector<std::string> mida = {"-f", "mid"}, mtsa = {"-f", "mts"},
                             scla = {"-f", "scl"}, kbma = {"-f", "kbm"},
                             syxa = {"-f", "syx"};
    int base = 60;
    std::string hz = "261.625600";
    for (const std::string &a : args) {
      for (auto *v : {&mida, &mtsa, &scla, &kbma, &syxa}) v->push_back(a);
      if (a.rfind("--base=", 0) == 0) {
        base = std::stoi(a.substr(7));
        hz = a.substr(a.find(':') + 1);
        if (hz.find('.') == std::string::npos) hz += '.';
        hz += std::string(6 - (hz.size() - hz.find('.') - 1), '0');
      }
    }
    const outcome mid = command(mida);
    const midfile f = readmid(mid.out);
    ASSERT_TRUE(f.read) << at;
    EXPECT_EQ(f.format, 0) << at;
    EXPECT_EQ(f.tracks, 1) << at;
    EXPECT_EQ(f.division, 480) << at;
    EXPECT_EQ(f.tempos, (std::vector<std::pair<long, long>>{{0, 500000}}))
        << at;
    const outcome changes = command(mtsa);
    const std::string mts = changes.out;
    EXPECT_EQ(f.sysex, mts) << at;
    EXPECT_TRUE(readmts(f.sysex).read) << at;
    EXPECT_EQ(f.sysexticks, (std::vector<long>{0, 0})) << at;
    const std::vector<std::vector<long>> parameters = {
        {0, 0, 101, 0}, {0, 0, 100, 4}, {0, 0, 6, 0},     {0, 0, 101, 0},
        {0, 0, 100, 3}, {0, 0, 6, 0},   {0, 0, 101, 127}, {0, 0, 100, 127}};
    EXPECT_EQ(f.controllers, parameters) << at;
    const sclfile scl = readscl(command(scla).out);
    ASSERT_TRUE(scl.read) << at;
    std::vector<std::string> plain;
    for (const std::string &a : scla)
      if (a.rfind("--base=", 0) != 0) plain.push_back(a);
    EXPECT_EQ(scl.pitches, readscl(command(plain).out).pitches) << at;
    const long degrees = static_cast<long>(scl.cents.size());
    const long last = std::min(base + degrees, 127L);
    ASSERT_EQ(f.notes.size(), static_cast<size_t>(last - base + 1)) << at;
    for (long i = 0; i <= last - base; ++i) {
      const note &n = f.notes[static_cast<size_t>(i)];
      EXPECT_EQ(n.key, base + i) << at;
      EXPECT_EQ(n.velocity, 80) << at;
      EXPECT_EQ(n.start, 480 * i) << at;
      EXPECT_EQ(n.end, 480 * (i + 1)) << at;
    }
    // The note of the keys the changes leave, and of the notes not played.
    std::string err = changes.err;
    if (last < base + degrees)
      err =
          (err.empty() ? "edoratios: " : err.substr(0, err.size() - 1) + "; ") +
          "the scale's period is past MIDI's last key, so the file plays "
          "its degrees 0 to " +
          std::to_string(last - base) + " alone\n";
    EXPECT_EQ(mid.err, err) << at;
    // Every file names the scale alike and says the base.
    ASSERT_EQ(f.texts.size(), 1u) << at;
    EXPECT_EQ(f.texts[0], scl.description + "; 1/1 on MIDI note " +
                              std::to_string(base) + " at " + hz + " Hz")
        << at;
    const std::string scltext = command(scla).out;
    EXPECT_EQ(
        scltext.substr(0, scltext.find('\n')),
        "! A scale written by edoratios" +
            (hz == "261.625600" ? std::string()
                                : "; 1/1 on MIDI note " + std::to_string(base) +
                                      " at " + hz + " Hz"))
        << at;
    const std::string kbm = command(kbma).out;
    EXPECT_EQ(
        kbm.substr(0, kbm.find('\n')),
        "! A keyboard mapping written by edoratios for: " + scl.description)
        << at;
    const kbmfile map = readkbm(kbm);
    EXPECT_EQ(map.reference, base) << at;
    EXPECT_EQ(map.middle, base) << at;
    EXPECT_NEAR(static_cast<double>(map.frequency), std::stod(hz), 1e-9) << at;
    const syxfile syx = readsyx(command(syxa).out);
    EXPECT_EQ(syx.name, (scl.description + std::string(16, ' ')).substr(0, 16))
        << at;
  }
  const outcome large = command({"-f", "mid", "1000"});
  const midfile f = readmid(large.out);
  ASSERT_TRUE(f.read);
  ASSERT_EQ(f.notes.size(), 68u);
  EXPECT_EQ(f.notes.back().key, 127);
  EXPECT_EQ(f.notes.back().start, 67 * 480);
}

TEST(Tuning, FaultsAreNamed) {
  expectrefused({
      {{"-f", "syx", "--base=128:440", "12"},
       "invalid --base '128:440': the note is from 0 to 127 and the frequency "
       "from 1 to 20000 Hz"},
      {{"-f", "syx", "--base=60:20001", "12"},
       "the frequency from 1 to 20000 Hz"},
      {{"-f", "syx", "--base=60", "12"},
       "invalid --base '60': NOTE:HZ, a MIDI note and its frequency"},
      {{"--base=60:440", "12"}, "--base needs -f scl, kbm, syx, mts or mid"},
      {{"--just", "12"}, "--just needs -f scl, kbm, syx, mts or mid"},
      {{"-f", "scl", "--just", "12"}, "--just takes one limit, -l P, not 4"},
      {{"-f", "scl", "--just", "-l", "5", "1000"},
       "step 1 of 1000 has no ratio in the 5-limit, so there is no just scale"},
      {{"-f", "scl", "-c", "12"}, "--cents means nothing to a tuning file"},
      {{"-f", "scl", "--harmonics", "12"},
       "-f scl writes a scale: of N's steps or --just, of --mos"},
      {{"-f", "scl", "--mos", "12"},
       "-f scl of --mos needs --generator and --notes"},
      {{"-f", "scl", "--mos", "--generator=5", "--notes=8", "12"},
       "--notes=8 is no moment-of-symmetry scale of 12 steps by 5; its scales "
       "have 2, 3, 5 and 7 notes"},
      {{"-f", "scl", "--mos", "--generator=4", "--notes=3", "12"},
       "--generator=4 is no generator of the period of 12 steps"},
      {{"-f", "scl", "--mos", "--generator=1", "--periods=5", "--notes=5",
        "12"},
       "--periods=5 does not divide N, 12"},
      {{"-f", "scl", "--join=19", "12"}, "-f scl of --join needs --notes"},
      {{"-f", "scl", "--join=19", "--notes=6", "--subgroups=2.3.5", "12"},
       "--notes=6 is no moment-of-symmetry scale of the join"},
      {{"-f", "scl", "--join=19", "--notes=5", "--subgroups=2.3.5,2.3.7", "12"},
       "-f scl of --join takes one subgroup, not 2"},
      {{"-f", "scl", "0"}, "a tuning file needs an N of 1 or more"},
      {{"--generator=5", "--mos", "12"},
       "--generator needs -f scl, kbm, syx, mts or mid"},
      {{"-f", "mts", "--cents", "12"},
       "--cents means nothing to a tuning file"},
      {{"-f", "scala", "12"},
       "invalid format 'scala' (code, wikitable, markdown, csv, tsv, json, "
       "text, scl, kbm, syx, mts or mid)"},
  });
  // The dump and the changes are binary, which a terminal does not get.
  const outcome shown = interminal({"-f", "syx", "12"}, "");
  EXPECT_NE(shown.out.find("a MIDI bulk dump is binary"), std::string::npos)
      << shown.out;
  EXPECT_EQ(shown.out.find("\xF0"), std::string::npos);
  const outcome changes = interminal({"-f", "mts", "12"}, "");
  EXPECT_NE(changes.out.find("MIDI tuning changes are binary"),
            std::string::npos)
      << changes.out;
  EXPECT_EQ(changes.out.find("\xF0"), std::string::npos);
  EXPECT_EQ(changes.status, 1);
  const outcome file = interminal({"-f", "mid", "12"}, "");
  EXPECT_NE(file.out.find("a MIDI file is binary"), std::string::npos)
      << file.out;
  EXPECT_EQ(file.out.find("MThd"), std::string::npos);
  EXPECT_EQ(file.status, 1);
  // A Scala scale and its keyboard mapping are text, which a terminal shows.
  for (const char *text : {"scl", "kbm"}) {
    const outcome shownfile = interminal({"-f", text, "12"}, "");
    EXPECT_EQ(shownfile.status, 0) << text << ": " << shownfile.out;
    EXPECT_NE(shownfile.out.find("12 equal steps of 2/1"), std::string::npos)
        << text << ": " << shownfile.out;
  }
}

}  // namespace
