// The distance-field fragment on llvmpipe: primitives, domain operators, combinators and
// greebles, on the cases where their results are known exactly or by geometry.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/shader_probe.h"

namespace {

// Every probe in this file is compiled on these three fragments, in this order, so that each case
// can call the distance-field functions directly.
const std::vector<int> kFields = {show::kFragmentCommon, show::kFragmentNoise, show::kFragmentDistanceFields};

using Row = std::array<float, 4>;

// A row-count mismatch fails fatally before any indexing, so a short result is never read past.
// Every component is then compared against one absolute tolerance, and a tolerance of 0 demands
// exact equality.
void expectRows(const std::vector<Row>& actual, const std::vector<Row>& expected, float tolerance) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t row = 0; row < expected.size(); ++row) {
    for (size_t c = 0; c < 4; ++c) {
      EXPECT_NEAR(actual[row][c], expected[row][c], tolerance) << "row " << row << " component " << c;
    }
  }
}

// Joins GLSL case expressions into one selected by the pixel index.
std::string cases(const std::vector<std::string>& expressions) {
  // Builds a right-nested GLSL conditional. For {"a", "b", "c"} the result is "index == 0 ? a :
  // index == 1 ? b : c". The loop stops one short, so the last expression needs no test and also
  // answers any index past the list.
  std::string joined;
  for (size_t i = 0; i + 1 < expressions.size(); ++i) {
    joined += "index == " + std::to_string(i) + " ? " + expressions[i] + " : ";
  }
  return joined + expressions.back();
}

// Cells are centred on multiples of the size, and each cell includes its lower edge: 0.5 with size
// 1 falls into cell 1 at local -0.5, while -0.5 stays in cell 0. In the 2D case, 2.6 with size 2
// gives cell floor((2.6 + 1) / 2) = 1 and local 0.6, and -3.4 gives floor(-1.2) = -2 and local
// 0.6. A scalar size in mod3 applies to every axis.
TEST(DomainOperators, ModuloCellsAndLocalPoints) {
  const std::string declarations =
      "vec4 mod1(float p, float s) { float c = pMod(p, s); return vec4(c, p, 0, 0); }\n"
      "vec4 mod2(vec2 p, vec2 s) { vec2 c = pMod(p, s); return vec4(c, p); }\n"
      "vec4 mod3(vec3 p, float s) { vec3 c = pMod(p, s); return vec4(c.xy, p.xy); }\n"
      "vec4 mod4(vec4 p, vec4 s) { vec4 c = pMod(p, s); return vec4(c.zw, p.zw); }\n"
      "vec4 mirror(float x, float s) { float c = pModMirror(x, s); return vec4(c, x, 0, 0); }\n"
      "vec4 interval(float p) { float c = pModInterval(p, 1.0, -2.0, 2.0); return vec4(c, p, 0, 0); }\n"
      "vec4 range(float x) { vec2 c = pModRange(x, 0.0, 10.0, 5.0); return vec4(c, x, 0); }\n";
  // The last argument is the number of pixels evaluated, one per case here, so it must match the
  // count of expressions.
  const auto v = probe::evaluate(
      kFields, declarations,
      cases({"mod1(0.5, 1.0)", "mod1(-0.5, 1.0)", "mod1(0.49, 1.0)", "mod2(vec2(2.6, -3.4), vec2(2.0, 2.0))",
             "mod3(vec3(2.6, -3.4, 0.2), 2.0)", "mod4(vec4(0, 0, 7.0, -1.0), vec4(1, 1, 3, 4))",
             "mirror(1.2, 1.0)", "mirror(2.2, 1.0)", "interval(7.3)", "interval(-0.4)", "interval(-5.25)",
             "range(1.0)", "range(9.5)", "range(5.0)"}),
      14);
  // pModMirror flips the local point in odd cells: 1.2 gives -0.2 in cell 1, and 2.2 gives 0.2 in
  // cell 2. pModInterval clamps the cell to [-2, 2] and leaves the rest in the local point, so 7.3
  // ends in cell 2 at 5.3. The pModRange rows fit five cells of width 2 over [0, 10], with 9.5 in
  // cell 4, half a unit past its centre 9.
  expectRows(v,
             {{1, -0.5f, 0, 0},
              {0, -0.5f, 0, 0},
              {0, 0.49f, 0, 0},
              {1, -2, 0.6f, 0.6f},
              {1, -2, 0.6f, 0.6f},
              {2, 0, 1.0f, -1.0f},
              {1, -0.2f, 0, 0},
              {2, 0.2f, 0, 0},
              {2, 5.3f, 0, 0},
              {0, -0.4f, 0, 0},
              {-2, -3.25f, 0, 0},
              {2, 0, 0, 0},
              {2, 4, 0.5f, 0},
              {2, 2, 0, 0}},
             1e-5f);
}

// A positive angle turns clockwise: (1, 0) turned a quarter turn ends at (0, -1). pModPolar
// numbers its eight 45-degree sectors clockwise from +y, so -y is sector 4 and -x is sector 6, and
// it folds each sector onto +x.
TEST(DomainOperators, RotationAndPolarRepetition) {
  const std::string declarations =
      "vec4 turn(vec2 p, float a) { pR(p, a); return vec4(p, 0, 0); }\n"
      "vec4 polar(vec2 p, float n) { float c = pModPolar(p, n); return vec4(p, c, 0); }\n";
  const auto v =
      probe::evaluate(kFields, declarations,
                      cases({"turn(vec2(1, 0), PI / 2.0)", "turn(vec2(0, 2), PI / 2.0)",
                             "polar(vec2(0, 1), 8.0)", "polar(vec2(sin(0.1), cos(0.1)) * 2.0, 8.0)",
                             "polar(vec2(0, -1), 8.0)", "polar(vec2(-1, 0), 8.0)"}),
                      6);
  // The sector around +y lands around +x, mirrored: a point just clockwise of +y lands just
  // counter-clockwise of +x.
  expectRows(v,
             {{0, -1, 0, 0},
              {2, 0, 0, 0},
              {1, 0, 0, 0},
              {2 * std::cos(0.1f), 2 * std::sin(0.1f), 0, 0},
              {1, 0, 4, 0},
              {1, 0, 6, 0}},
             1e-5f);
}

TEST(DomainOperators, TriangleSpaceIsInvariantUnderAThirdTurn) {
  // Each row holds the fold of a scattered point in its first two components and, in the last two,
  // the fold of that point turned a third of a turn counter-clockwise; GLSL's mat2 constructor
  // takes columns.
  const auto v = probe::evaluate(
      kFields,
      "vec2 at(int i) { return vec2(cos(float(i) * 0.9), sin(float(i) * 1.3)) * (0.3 + 0.1 * float(i)); }\n",
      "vec4(pTriangleSpace(at(index), 1.5), pTriangleSpace(mat2(cos(TAU / 3.0), sin(TAU / 3.0), -sin(TAU / "
      "3.0), "
      "cos(TAU / 3.0)) * at(index), 1.5))",
      12);
  for (const Row& row : v) {
    // The fold's constants approximate 120 degrees to about three digits.
    EXPECT_NEAR(row[0], row[2], 5e-3f);
    EXPECT_NEAR(row[1], row[3], 5e-3f);
  }
}

TEST(DomainOperators, HexagonTilesAreTheCellsOfTheNearestCentre) {
  // Hexagon (cx, cy) is centred at (1.5 (cx + 1), sqrt(3) (cy + .5 - .5 mod(cx, 2))) with unit
  // circumradius; the local point is the offset from that centre, the edge distance in [0, 1].
  constexpr int kSide = 12;
  // Must produce the same points as the GLSL at() in the declarations below: a 12 by 12 grid
  // starting at (-2, -1.5), in steps of 0.37 and 0.41.
  auto at = [](int i) {
    return std::array<float, 2>{-2.0f + 0.37f * static_cast<float>(i % kSide),
                                -1.5f + 0.41f * static_cast<float>(i / kSide)};
  };
  const std::string declarations =
      "vec2 at(int i) { return vec2(-2.0 + 0.37 * float(i % 12), -1.5 + 0.41 * float(i / 12)); }\n"
      "vec4 tile(vec2 p) { float e; vec2 c = pHexagonTiles(p, e); return vec4(c, p); }\n"
      "float edge(vec2 p) { float e; pHexagonTiles(p, e); return e; }\n";
  // Tiles and edge distances come from two probes because each pixel returns one vec4. edge() is
  // replicated across that vec4, so only component 0 is read.
  const auto tiles = probe::evaluate(kFields, declarations, "tile(at(index))", kSide * kSide);
  const auto edges = probe::evaluate(kFields, declarations, "vec4(edge(at(index)))", kSide * kSide);
  int checked = 0;
  for (int i = 0; i < kSide * kSide; ++i) {
    const auto p = at(i);
    // Brute force over the 81 candidate centres keeps the nearest and the second nearest. The
    // nearest gives the expected cell and offset, and the gap between the two shows how close the
    // point lies to a border.
    float best = 1e9f, second = 1e9f;
    std::array<float, 4> expected{};
    for (int cx = -4; cx <= 4; ++cx) {
      for (int cy = -4; cy <= 4; ++cy) {
        const float centreX = 1.5f * static_cast<float>(cx + 1);
        // ((cx % 2) + 2) % 2 turns C++'s negative remainder into 0 or 1, matching GLSL mod, so odd
        // negative columns are shifted half a step as well.
        const float centreY =
            std::sqrt(3.0f) * (static_cast<float>(cy) + 0.5f - 0.5f * static_cast<float>(((cx % 2) + 2) % 2));
        const float d = std::hypot(p[0] - centreX, p[1] - centreY);
        if (d < best) {
          second = best;
          best = d;
          expected = {static_cast<float>(cx), static_cast<float>(cy), p[0] - centreX, p[1] - centreY};
        } else if (d < second) {
          second = d;
        }
      }
    }
    const auto& e = edges[static_cast<size_t>(i)];
    EXPECT_GE(e[0], 0.0f) << i;
    EXPECT_LE(e[0], 1.0f) << i;
    // Only the cell check is skipped near a border; the edge range above is checked at every
    // point.
    if (second - best < 1e-2f) continue;  // on a border either cell is right
    ++checked;
    for (size_t c = 0; c < 4; ++c)
      EXPECT_NEAR(tiles[static_cast<size_t>(i)][c], expected[c], 1e-4f) << i << " " << c;
  }
  // Keeps the border skip from emptying the test: more than 72 of the 144 points must be compared.
  EXPECT_GT(checked, kSide * kSide / 2);
}

// At (2, 2, 0) fBox answers 1, the largest per-axis excess, while fBoxRound gives the Euclidean
// sqrt(2); at the inner points both give -0.5. The torus ring of radius 40 lies in the xy plane,
// so (0, 0, 40) is 40 sqrt(2) from it, less the tube radius 1.
TEST(Primitives, KnownDistances) {
  const float hexagonInradius = 0.289f * std::sqrt(2.0f) * 0.5f;
  // std::to_string prints six decimals, which moves the hexagon samples off their exact spots by
  // at most 5e-7, well inside the 2e-3 tolerance. The first sample sits at the inradius on x and
  // the third at inradius * 2 / sqrt(3) on y, and both are expected at distance 0.
  const auto v = probe::evaluate(
      kFields, "",
      cases({"vec4(fBox(vec3(2, 2, 0), vec3(1)), fBoxRound(vec3(2, 2, 0), vec3(1)), fBox(vec3(0.5, 0.2, 0), "
             "vec3(1)),"
             "     fBoxRound(vec3(0.5, 0.2, 0), vec3(1)))",
             "vec4(fBox(vec3(1, 0.3, 0), vec3(1)), fBoxRound(vec3(1, 0.3, 0), vec3(1)), fBox(vec2(3, 0), "
             "vec2(1)),"
             "     fBoxRound(vec2(4, 5), vec2(1)))",
             // The ring lies in the xy plane: on it at (40, 0, 0) and (0, 40, 0), not at (0, 0, 40).
             "vec4(fTorus(vec3(40, 0, 1), 1.0, 40.0), fTorus(vec3(40, 0, 0), 1.0, 40.0),"
             "     fTorus(vec3(0, 40, 0), 1.0, 40.0), fTorus(vec3(0, 0, 40), 1.0, 40.0))",
             "vec4(fSphere(vec3(0, 3, 4), 2.0), fTube(vec2(3, 4), 1.0), fSlab(-3.0, 1.0),"
             "     fCylinder(vec3(0, 5, 0.5), 1.0, 2.0))",
             "vec4(fCapsule(vec3(0, 3, 0), 1.0, 1.0), fCapsule(vec3(2, 0.5, 0), 1.0, 1.0),"
             "     fCapsule(vec2(0, 3), 1.0, 1.0), fCapsule(vec2(2, 0.5), 1.0, 1.0))",
             "vec4(fLineSegment(vec2(1, 1), vec2(0), vec2(2, 0)), fLineSegment(vec3(3, 0, 0), vec3(0), "
             "vec3(1, 0, 0)),"
             "     fCapsule(vec3(0, 2, 0), vec3(0), vec3(1, 0, 0), 0.5), fHollowTube(vec3(2, 0, 0), 2.0, "
             "1.0, 0.1))",
             "vec4(fDiamond(vec3(1, 1, 1), 1.0) - fOctahedron(vec3(1, 1, 1), 1.0), fDiamond(vec3(2, 0, 0), "
             "0.0),"
             "     fBoxChamfer(vec3(0.5, 0, 0), vec3(1)), fBoxChamfer(vec2(3, 0), vec2(1)))",
             "vec4(fHexagon(vec2(" + std::to_string(hexagonInradius) +
                 ", 0), 0.5), fHexagon(vec2(0), 0.5),"
                 "     fHexagon(vec2(0, " +
                 std::to_string(hexagonInradius * 2.0f / std::sqrt(3.0f)) +
                 "), 0.5),"
                 "     fSquareTorus(vec3(3, 0, 0), vec2(0.5), 2.0))"}),
      8);
  // At its centre the hexagon's distance is minus its inradius.
  const float hexagonCentre = -hexagonInradius;
  expectRows(v,
             {{1, std::sqrt(2.0f), -0.5f, -0.5f},
              {0, 0, 2, 5},
              {0, -1, -1, std::sqrt(2.0f) * 40.0f - 1.0f},
              {3, 4, 2, 3},
              {1, 1, 1, 1},
              {1, 2, 1.5f, -0.1f},
              {0, 2.0f / std::sqrt(3.0f), -0.5f, std::sqrt(2.0f)},
              {0, hexagonCentre, 0, 0.5f}},
             2e-3f);
}

// Here a = 1 carries material 7 and b carries material 9. The material, read through both x and w,
// changes hands only on a strict win. Ties therefore keep 7: b = 1 for union and intersection, and
// b = -1 for difference, which compares a with -b, so b = -2 wins with 2.
TEST(Combinators, MaterialCarryingOperatorsKeepTiesAndTakeStrictWins) {
  const std::string declarations =
      "vec4 run(int op, float b) {\n"
      "  float a = 1.0; vec4 m = vec4(7.0);\n"
      "  if (op == 0) fOpUnion(a, b, m, vec4(9.0));\n"
      "  else if (op == 1) fOpIntersection(a, b, m, vec4(9.0));\n"
      "  else fOpDifference(a, b, m, vec4(9.0));\n"
      "  return vec4(a, m.x, m.w, 0.0); }\n";
  const auto v =
      probe::evaluate(kFields, declarations,
                      cases({"run(0, 1.0)", "run(0, 0.5)", "run(0, 2.0)", "run(1, 1.0)", "run(1, 2.0)",
                             "run(1, 0.5)", "run(2, -1.0)", "run(2, -2.0)", "run(2, 0.5)"}),
                      9);
  expectRows(v,
             {{1, 7, 7, 0},
              {0.5f, 9, 9, 0},
              {1, 7, 7, 0},
              {1, 7, 7, 0},
              {2, 9, 9, 0},
              {1, 7, 7, 0},
              {1, 7, 7, 0},
              {2, 9, 9, 0},
              {1, 7, 7, 0}},
             0.0f);
}

TEST(Combinators, BlendsMeetHardCombinationsAwayFromTheSeam) {
  // Far from the seam every union form is min(a, b) and every intersection form max(a, b); at
  // the seam the soft union digs r / 4 deeper.
  const auto v = probe::evaluate(
      kFields, "",
      cases({"vec4(fOpUnionRound(2.0, 5.0, 0.5), fOpUnionChamfer(2.0, 5.0, 0.5), fOpUnionSoft(2.0, 5.0, 0.5),"
             "     fOpUnionStairs(2.0, 5.0, 0.5, 4.0))",
             "vec4(fOpIntersectionRound(-2.0, -5.0, 0.5), fOpIntersectionChamfer(-2.0, -5.0, 0.5),"
             "     fOpDifferenceRound(-2.0, 5.0, 0.5), fOpDifferenceChamfer(-2.0, 5.0, 0.5))",
             "vec4(fOpUnionSoft(1.0, 1.0, 0.4), fOpUnionSoft(-1.0, -1.0, 2.0), fOpUnionSoft(1.0, 1.5, 0.5),"
             "     fOpPipe(3.0, 4.0, 1.0))",
             "vec4(fOpEngrave(2.0, 5.0, 0.5), fOpGroove(2.0, 5.0, 0.5, 0.5), fOpTongue(2.0, 5.0, 0.5, 0.5),"
             "     IntersectTaper(-5.0, -2.0, 0.5))",
             "vec4(fOpEngraveRound(2.0, 5.0, 0.5), fOpUnionRound(0.0, 0.0, 0.5), fOpIntersectionRound(0.0, "
             "0.0, 0.5), 0)"}),
      5);
  // In row 3, two distances of 1 with r = 0.4 give 1 - 0.4 / 4 = 0.9, and two of -1 with r = 2
  // give -1.5. A gap of 0.5, equal to r, already leaves the plain min of 1. fOpPipe(3, 4, 1) is
  // length(3, 4) - 1 = 4. In row 5, the round union and the round intersection of two zeros give
  // 0.5 - sqrt(0.5) and its negation.
  const float rootHalf = std::sqrt(0.5f);
  expectRows(v,
             {{2, 2, 2, 2},
              {-2, -2, -2, -2},
              {0.9f, -1.5f, 1.0f, 4.0f},
              {2, 2, 2, -2},
              {2, 0.5f - rootHalf, -(0.5f - rootHalf), 0}},
             1e-5f);
}

TEST(Greebles, FieldsStayFiniteAndBelowTheirCaps) {
  // Points over several cells, including the cell at the origin, where the hash is exactly 0
  // and the pipe repetition would have a cell size of 0.
  const auto v =
      probe::evaluate(kFields,
                      "vec3 at(int i) { return vec3(float(i % 8) * 0.53 - 2.1, float(i / 8) * 0.1, float(i % "
                      "5) * 0.61 - 1.3); }\n",
                      "vec4(fGreeble(at(index), 2.0), at(index).y - 2.0, fComplexGreeble(at(index)),"
                      "     fComplexGreeble(vec3(float(index % 4) * 0.2 - 0.3, 0.5, float(index % 3) * 0.3 - "
                      "0.3), 1.5, 2.0))",
                      48);
  // The 48 points span x from -2.1 in eight steps of 0.53, y from 0 to 0.5, and z over five steps.
  // Component 1 is the plane p.y - 2 for the same point and height as component 0. All four
  // components of every row, the second greeble call included, must be finite, and the 1e-6 slack
  // absorbs float rounding in the bound.
  for (size_t i = 0; i < v.size(); ++i) {
    for (float x : v[i]) EXPECT_TRUE(std::isfinite(x)) << i;
    // max(p.y - h, ...): no column reaches above h, so the field is never nearer than that plane.
    EXPECT_GE(v[i][0], v[i][1] - 1e-6f) << i;
  }
}

}  // namespace
