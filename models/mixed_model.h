// Random models that hold every kind of member, support and load at once: a
// frame of one to four storeys on a random plan, with vertical columns (some
// drawn downwards), beams along X and Z with end releases, braces, rigid-end
// members, a rigid link carrying a cantilever, a column on a zero-length
// spring, fixed, pinned and settling supports, self weight, joint loads and
// span loads of every type in both directions. The same seed gives the same
// model. Every model is stable: columns are continuous and fixed or sprung
// at the base, releases are only on beams.
//
// Units: kN and m (E of steel in kN/m2).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "shared/model_files.h"

namespace frame::mixed_model {

namespace detail {

class Draw {
 public:
  explicit Draw(std::uint32_t seed) : engine_(seed) {}
  int integer(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
  bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_) < p; }
  // A value from low to high on a grid of `decimals` places, as the model
  // files keep it.
  float value(double low, double high, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double v = std::uniform_real_distribution<double>(low, high)(engine_);
    return static_cast<float>(std::round(v * scale) / scale);
  }
  template <typename T>
  const T& pick(const std::vector<T>& from) {
    return from[static_cast<std::size_t>(integer(0, static_cast<int>(from.size()) - 1))];
  }

 private:
  std::mt19937 engine_;
};

inline std::int32_t Label(int level, int i, int k) { return 100 * level + 10 * i + k + 1; }

}  // namespace detail

inline constexpr std::int32_t kSteel = 1;
inline constexpr std::int32_t kTimber = 2;

// The model of one seed.
inline Model MixedModel(std::uint32_t seed) {
  using detail::Label;
  detail::Draw draw(seed);
  const int lines = draw.integer(2, 4);  // column lines along X
  const int rows = draw.integer(1, 3);   // column rows along Z
  const int storeys = draw.integer(1, 4);
  std::vector<float> x{0.0f}, z{0.0f}, y{0.0f};
  for (int i = 1; i < lines; ++i) x.push_back(x.back() + draw.value(3.0, 9.0, 3));
  for (int k = 1; k < rows; ++k) z.push_back(z.back() + draw.value(3.0, 8.0, 3));
  for (int l = 1; l <= storeys; ++l) y.push_back(y.back() + draw.value(2.8, 4.5, 3));

  Model model;
  model.titles = {"MIXED MODEL " + std::to_string(seed), "EVERY KIND OF MEMBER, SUPPORT AND LOAD"};
  auto joint = [&model](std::int32_t label, float X, float Y, float Z) {
    model.joints.push_back({label, X, Y, Z, static_cast<std::int32_t>(model.joints.size()) + 1});
  };
  for (int l = 0; l <= storeys; ++l) {
    for (int i = 0; i < lines; ++i) {
      for (int k = 0; k < rows; ++k) joint(Label(l, i, k), x[i], y[l], z[k]);
    }
  }
  // A neighbour that is not on the line of a member along the given axis.
  auto besideAlongX = [&](int l, int i, int k) {
    return rows > 1 ? Label(l, i, k + 1 < rows ? k + 1 : k - 1) : Label(l == 0 ? 1 : l - 1, i, k);
  };
  auto besideAlongZ = [&](int l, int i, int k) { return Label(l, i + 1 < lines ? i + 1 : i - 1, k); };

  std::vector<MemberRecord> ordinary, rigidEnd;
  std::vector<std::int32_t> beams, columns;
  auto add = [&](MemberRecord m, bool zones) { (zones ? rigidEnd : ordinary).push_back(m); };
  const int springAt = draw.integer(0, lines - 1);
  for (int l = 1; l <= storeys; ++l) {
    for (int i = 0; i < lines; ++i) {
      for (int k = 0; k < rows; ++k) {
        const bool downwards = draw.chance(0.3);
        const std::int32_t low = Label(l - 1, i, k), high = Label(l, i, k);
        add({0, downwards ? high : low, downwards ? low : high, besideAlongZ(l - 1, i, k), 1, kSteel, 0, 0, 0.0f, 0.0f},
            false);
      }
    }
    auto beam = [&](std::int32_t JA, std::int32_t JB, std::int32_t JZ) {
      const bool zones = draw.chance(0.2);
      MemberRecord m{0, JA, JB, JZ, draw.integer(2, 3), draw.chance(0.8) ? kSteel : kTimber, 0, 0, 0.0f, 0.0f};
      if (zones) {
        m.RLEN1 = draw.chance(0.7) ? draw.value(0.02, 0.15, 6) : 0.0f;
        m.RLEN2 = draw.value(0.02, 0.15, 6);
      } else if (draw.chance(0.4)) {
        static const std::vector<std::int32_t> kPins = {1, 10, 11, 1, 10};
        m.IPIN1 = draw.pick(kPins);
        m.IPIN2 = draw.chance(0.5) ? draw.pick(kPins) : 0;
      }
      add(m, zones);
    };
    for (int k = 0; k < rows; ++k) {
      for (int i = 0; i + 1 < lines; ++i) beam(Label(l, i, k), Label(l, i + 1, k), besideAlongX(l, i, k));
    }
    for (int i = 0; i < lines; ++i) {
      for (int k = 0; k + 1 < rows; ++k) beam(Label(l, i, k), Label(l, i, k + 1), besideAlongZ(l, i, k));
    }
    if (draw.chance(0.7)) {
      // A brace in the plane of row 0, bay 0.
      add({0, Label(l - 1, 0, 0), Label(l, 1, 0), besideAlongX(l - 1, 0, 0), 4, kSteel, 0, 0, 0.0f, 0.0f}, false);
    }
  }

  // A rigid link from a top joint to a slave beside it, which carries a
  // cantilever to a free tip; and a zero-length spring under one column.
  const std::int32_t master = Label(storeys, 0, 0), slave = 901, tip = 902;
  joint(slave, x[0] - 0.5f, y[storeys], z[0] - 0.4f);
  joint(tip, x[0] - 2.5f, y[storeys], z[0] - 0.4f);
  add({0, master, slave, Label(storeys, 1, 0), 99, kSteel, 0, 0, 0.0f, 0.0f}, false);
  add({0, slave, tip, Label(storeys - 1, 0, 0), 2, kSteel, 0, 0, 0.0f, 0.0f}, false);
  const std::int32_t sprung = Label(0, springAt, 0), ground = 903;
  joint(ground, x[springAt], y[0], z[0]);
  add({0, ground, sprung, 99, 5, kSteel, 0, 0, 0.0f, 0.0f}, false);

  model.members = ordinary;
  model.members.insert(model.members.end(), rigidEnd.begin(), rigidEnd.end());
  for (std::size_t m = 0; m < model.members.size(); ++m) {
    MemberRecord& member = model.members[m];
    member.MNO = static_cast<std::int32_t>(m + 1);
    if (member.MSEC == 1) columns.push_back(member.MNO);
    if (member.MSEC == 2 || member.MSEC == 3) beams.push_back(member.MNO);
  }

  // Sections: columns, two beams, braces, the spring.
  model.sections = {{1, 0.0113f, 1.2e-6f, 2.0e-5f, 5.7e-5f},
                    {2, 0.0078f, 3.5e-7f, 6.0e-6f, 1.1e-4f},
                    {3, 0.0054f, 2.0e-7f, 3.9e-6f, 6.2e-5f},
                    {4, 0.0032f, 1.0e-7f, 8.0e-7f, 8.0e-7f},
                    {5, 0.0050f, 5.0e-6f, 1.0e-5f, 1.0e-5f}};
  model.stressPoints = {{{0.15f, 0.15f, -0.15f, 0.15f, -0.15f, -0.15f, 0.15f, -0.15f}},
                        {{0.09f, 0.2f, -0.09f, 0.2f, -0.09f, -0.2f, 0.09f, -0.2f}},
                        {{0.08f, 0.15f, -0.08f, 0.15f, -0.08f, -0.15f, 0.08f, -0.15f}},
                        {{0.05f, 0.05f, -0.05f, 0.05f, -0.05f, -0.05f, 0.05f, -0.05f}},
                        {{0.1f, 0.1f, -0.1f, 0.1f, -0.1f, -0.1f, 0.1f, -0.1f}}};
  model.materials = {{kSteel, 2.1e8f, 8.1e7f, 0.3f, 77.0f, 2.75e5f}, {kTimber, 1.1e7f, 6.9e5f, 0.35f, 5.0f, 2.4e4f}};

  // Supports: the spring's ground joint fixed, the other bases fixed or
  // pinned, one of them settling; the cantilever's tip free.
  model.restraints.push_back({ground, {1, 2, 3, 4, 5, 6}, {}});
  bool settled = false;
  for (int i = 0; i < lines; ++i) {
    for (int k = 0; k < rows; ++k) {
      if (i == springAt && k == 0) continue;
      RestraintRecord r{Label(0, i, k), {1, 2, 3, 4, 5, 6}, {}};
      if (rows > 1 && k == rows - 1 && draw.chance(0.4)) r.IREST = {1, 2, 3, 0, 0, 0};
      if (!settled && draw.chance(0.3)) {
        r.IREST = {1, 2, 3, 4, 5, 6};
        r.VAL[1] = -draw.value(0.001, 0.01, 5);
        settled = true;
      }
      model.restraints.push_back(r);
    }
  }

  // Load cases: gravity with floor loads, lateral joint loads with point
  // loads, and linear loads in both planes.
  auto span = [&](LoadCase& lc, std::int32_t member, std::int32_t ITYPE, char DIR) {
    SpanLoadRecord s{member, ITYPE, DIR, 0.0f, 0.0f, 0.0f, 0.0f};
    if (ITYPE == 1) {
      s.W1 = -draw.value(1.0, 20.0, 4);
      s.X1 = draw.value(0.1, 0.9, 4);
    } else {
      s.W1 = -draw.value(0.0, 12.0, 4);
      s.W2 = ITYPE == 2 ? s.W1 : -draw.value(0.0, 12.0, 4);
      s.X1 = draw.value(0.0, 0.3, 4);
      s.X2 = draw.value(0.6, 1.0, 4);
    }
    lc.spanLoads.push_back(s);
  };
  LoadCase gravity{"SELF WEIGHT AND FLOOR LOADS", {0, 0.0f, -1.0f, 0.0f}, {}, {}};
  for (const std::int32_t b : beams) span(gravity, b, 2, 'Y');
  gravity.nodalLoads.push_back({tip, 0.0f, -draw.value(5.0, 30.0, 3), 0.0f, 0.0f, 0.0f, 0.0f});
  LoadCase lateral{"LATERAL JOINT LOADS AND POINT LOADS", {}, {}, {}};
  for (int l = 1; l <= storeys; ++l) {
    lateral.nodalLoads.push_back({Label(l, 0, 0), draw.value(2.0, 15.0, 3), 0.0f, draw.value(-5.0, 5.0, 3),
                                  draw.value(-1.0, 1.0, 3), 0.0f, draw.value(-2.0, 2.0, 3)});
  }
  for (int n = 0; n < 4 && !beams.empty(); ++n) span(lateral, draw.pick(beams), 1, draw.chance(0.5) ? 'Y' : 'Z');
  if (!columns.empty()) span(lateral, draw.pick(columns), 1, 'Z');
  LoadCase linear{"LINEAR LOADS IN BOTH PLANES WITH A SWAY", {0, draw.value(0.0, 0.05, 3), -1.0f, 0.0f}, {}, {}};
  for (int n = 0; n < 5 && !beams.empty(); ++n) span(linear, draw.pick(beams), 3, draw.chance(0.5) ? 'Y' : 'Z');
  if (!columns.empty()) span(linear, draw.pick(columns), 2, 'Y');
  model.loadCases = {gravity, lateral, linear};

  model.size = {static_cast<std::int32_t>(model.joints.size()),     static_cast<std::int32_t>(model.members.size()),
                static_cast<std::int32_t>(model.sections.size()),   static_cast<std::int32_t>(model.materials.size()),
                static_cast<std::int32_t>(model.restraints.size()), draw.chance(0.2) ? 1 : 0,
                static_cast<std::int32_t>(rigidEnd.size())};
  return model;
}

}  // namespace frame::mixed_model
