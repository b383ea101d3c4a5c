#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/graphics/particles/GxParticleParams.h"
#include "tools/tavtool/Command.h"
#include "tools/tavtool/OutputFile.h"

// Particle parameter blocks (".psi", 128 bytes) from and to a readable description, one field a
// line: a name, then its values; "#" starts a comment; fields not given are 0. Angles are in
// radians, as in the block. Every line is checked: an unknown name, a missing or extra value or
// a value that is not a number fails the run with the line's number.
//
//   cell 0                  # the cell of the sheet the particles show
//   blend alpha             # alpha, additive, or the flags as a number
//   rate 40                 # particles per second
//   duration -1             # seconds; negative: until stopped
//   life 0.6 1.2            # minimum, maximum seconds
//   direction 0             # radians; 0 is up, positive turns clockwise
//   spread 6.2831855        # whole width of the cone
//   relative 0
//   speed 40 120            # minimum, maximum (pixels per second); so gravity, radial, tangential
//   size 0.6 0.1 0.3        # at birth, at death, variation; so spin
//   colour-start 1 0.9 0.5 1
//   colour-end 1 0.4 0.1 0
//   colour-variation 0.2
//   alpha-variation 0
namespace {

struct Field {
  const char* name;
  int count;
  float GxParticleParams::*floats[4];
};

// The float fields, in the order a description lists them.
const Field kFields[] = {
    {"duration", 1, {&GxParticleParams::duration}},
    {"life", 2, {&GxParticleParams::lifeMin, &GxParticleParams::lifeMax}},
    {"direction", 1, {&GxParticleParams::direction}},
    {"spread", 1, {&GxParticleParams::spread}},
    {"speed", 2, {&GxParticleParams::speedMin, &GxParticleParams::speedMax}},
    {"gravity", 2, {&GxParticleParams::gravityMin, &GxParticleParams::gravityMax}},
    {"radial", 2, {&GxParticleParams::radialMin, &GxParticleParams::radialMax}},
    {"tangential", 2, {&GxParticleParams::tangentialMin, &GxParticleParams::tangentialMax}},
    {"size", 3, {&GxParticleParams::sizeStart, &GxParticleParams::sizeEnd, &GxParticleParams::sizeVariation}},
    {"spin", 3, {&GxParticleParams::spinStart, &GxParticleParams::spinEnd, &GxParticleParams::spinVariation}},
    {"colour-variation", 1, {&GxParticleParams::colourVariation}},
    {"alpha-variation", 1, {&GxParticleParams::alphaVariation}},
};

constexpr uint32_t kBlendAlphaFlags = 2;

bool parseFloat(const std::string& text, float& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtof(text.c_str(), &end);
  return end && *end == 0 && errno == 0 && std::isfinite(out);
}

bool parseInteger(const std::string& text, long min, long max, long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtol(text.c_str(), &end, 10);
  return end && *end == 0 && errno == 0 && out >= min && out <= max;
}

// The description's fields into params; false with a message naming the line.
bool parseDescription(const std::string& text, const char* path, GxParticleParams& params) {
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string name;
    if (!(words >> name)) continue;
    std::vector<std::string> values;
    for (std::string w; words >> w;) values.push_back(w);
    auto fail = [&](const char* why) {
      std::fprintf(stderr, "tavtool particles: %s line %d: %s \"%s\"\n", path, number, why, name.c_str());
      return false;
    };
    long n = 0;
    if (name == "cell" || name == "rate" || name == "relative") {
      if (values.size() != 1) return fail("needs one value:");
      if (name == "cell") {
        if (!parseInteger(values[0], 0, 0xffff, n)) return fail("cell must be 0 to 65535:");
        params.sheetWord = (params.sheetWord & 0xffff0000u) | static_cast<uint32_t>(n);
      } else if (name == "rate") {
        if (!parseInteger(values[0], INT32_MIN, INT32_MAX, n)) return fail("rate must be a whole number:");
        params.emissionRate = static_cast<int32_t>(n);
      } else {
        if (!parseInteger(values[0], 0, 255, n)) return fail("relative must be 0 to 255:");
        params.relative = static_cast<uint8_t>(n);
      }
      continue;
    }
    if (name == "blend") {
      if (values.size() != 1) return fail("needs one value:");
      if (values[0] == "alpha") {
        n = kBlendAlphaFlags;
      } else if (values[0] == "additive") {
        n = 0;
      } else if (!parseInteger(values[0], 0, 0xffff, n)) {
        return fail("blend must be alpha, additive or 0 to 65535:");
      }
      params.sheetWord = (params.sheetWord & 0xffffu) | (static_cast<uint32_t>(n) << 16);
      continue;
    }
    if (name == "colour-start" || name == "colour-end") {
      float* colour = name == "colour-start" ? params.colourStart : params.colourEnd;
      if (values.size() != 4) return fail("needs four values:");
      for (int i = 0; i < 4; ++i) {
        if (!parseFloat(values[i], colour[i])) return fail("not a number in");
      }
      continue;
    }
    const Field* field = nullptr;
    for (const Field& f : kFields) {
      if (name == f.name) field = &f;
    }
    if (!field) return fail("unknown field");
    if (static_cast<int>(values.size()) != field->count) return fail("wrong number of values for");
    for (int i = 0; i < field->count; ++i) {
      if (!parseFloat(values[i], params.*(field->floats[i]))) return fail("not a number in");
    }
  }
  return true;
}

std::string describe(const GxParticleParams& p) {
  std::string out;
  char line[256];
  std::snprintf(line, sizeof line, "cell %u\n", p.sheetWord & 0xffffu);
  out += line;
  const uint32_t blend = p.sheetWord >> 16;
  if (blend == kBlendAlphaFlags) {
    out += "blend alpha\n";
  } else if (blend == 0) {
    out += "blend additive\n";
  } else {
    std::snprintf(line, sizeof line, "blend %u\n", blend);
    out += line;
  }
  std::snprintf(line, sizeof line, "rate %d\nrelative %u\n", p.emissionRate, p.relative);
  out += line;
  for (const Field& f : kFields) {
    out += f.name;
    for (int i = 0; i < f.count; ++i) {
      std::snprintf(line, sizeof line, " %.9g", static_cast<double>(p.*(f.floats[i])));
      out += line;
    }
    out += "\n";
  }
  const char* names[2] = {"colour-start", "colour-end"};
  const float* colours[2] = {p.colourStart, p.colourEnd};
  for (int c = 0; c < 2; ++c) {
    std::snprintf(line, sizeof line, "%s %.9g %.9g %.9g %.9g\n", names[c], static_cast<double>(colours[c][0]),
                  static_cast<double>(colours[c][1]), static_cast<double>(colours[c][2]),
                  static_cast<double>(colours[c][3]));
    out += line;
  }
  return out;
}

}  // namespace

// "encode TEXT OUT": the description into a block; "decode BLOCK": the block's description.
static int runParticles(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "encode") == 0) {
    if (tavtoolOutputIsInput("particles", argv[2], argv[3])) return 2;
    std::string text;
    if (!tavtoolReadRegularFile("particles", argv[2], text)) return 1;
    GxParticleParams params;
    if (!parseDescription(text, argv[2], params)) return 1;
    uint8_t block[GxParticleParams::kBlockSize];
    params.write(block);
    if (!tavtoolWriteFileAtomically("particles", argv[3], block, sizeof block)) return 1;
    tavtoolReportWritten("particles", argv[3], sizeof block);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "decode") == 0) {
    std::string bytes;
    if (!tavtoolReadRegularFile("particles", argv[2], bytes)) return 1;
    GxParticleParams params;
    if (bytes.size() != GxParticleParams::kBlockSize || !params.read(bytes.data(), bytes.size())) {
      std::fprintf(stderr, "tavtool particles: %s holds %zu bytes, not a %zu-byte parameter block\n", argv[2],
                   bytes.size(), GxParticleParams::kBlockSize);
      return 1;
    }
    std::fputs(describe(params).c_str(), stdout);
    return 0;
  }
  return tavtoolUsage(argv[0]);
}

TAVTOOL_COMMAND(particles,
                "particles encode TEXT OUT | particles decode BLOCK  a particle parameter block (.psi) from a "
                "description of its fields, or the description of a block",
                runParticles);
