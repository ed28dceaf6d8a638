// The check an effect's fragment text passes before it is compiled: a chart brings its own
// shaders, and one with an unbounded loop would hang the GPU, and with it the desktop.
// glslang parses the text as GLSL ES 1.00 with the loop limits of its Appendix A (for loops
// only, each with a constant start, bound and step, and an index the body leaves alone);
// the iterations per fragment are then counted over the loop nodes, nested loops and the
// loops of called functions multiplied.
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include <fmt/format.h>
#include <glslang/Include/intermediate.h>
#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>

#include "chart/core/effect.h"

namespace chart::core {

namespace {

using glslang::TIntermAggregate;
using glslang::TIntermBinary;
using glslang::TIntermConstantUnion;
using glslang::TIntermLoop;
using glslang::TIntermTyped;
using glslang::TIntermUnary;

// What the cost walk stops at: far above the limit, so sums stay exact in a double.
constexpr double CEILING = 1e12;

double constant_value(const TIntermTyped* node, bool& ok) {
  const TIntermConstantUnion* c = node ? node->getAsConstantUnion() : nullptr;
  if (!c || c->getConstArray().size() < 1) {
    ok = false;
    return 0;
  }
  const glslang::TConstUnion& u = c->getConstArray()[0];
  switch (u.getType()) {
    case glslang::EbtInt:
      return u.getIConst();
    case glslang::EbtUint:
      return u.getUConst();
    case glslang::EbtFloat:
    case glslang::EbtDouble:
      return u.getDConst();
    default:
      ok = false;
      return 0;
  }
}

class LoopCounter {
 public:
  explicit LoopCounter(TIntermAggregate* root) {
    for (TIntermNode* n : root->getSequence()) {
      TIntermAggregate* f = n->getAsAggregate();
      if (f && f->getOp() == glslang::EOpFunction) functions_[std::string(f->getName().c_str())] = f;
    }
  }

  // Iterations one invocation of main runs; an error text when a loop cannot be counted.
  std::optional<double> main_cost() {
    for (const auto& [name, f] : functions_)
      if (name.rfind("main(", 0) == 0) return function_cost(name);
    return 0.0;
  }
  std::string problem;

 private:
  double function_cost(const std::string& name) {
    if (auto it = memo_.find(name); it != memo_.end()) return it->second;
    auto f = functions_.find(name);
    if (f == functions_.end() || !visiting_.insert(name).second) return 0;  // a prototype; no recursion in ES
    const double c = cost(f->second);
    visiting_.erase(name);
    memo_[name] = c;
    return c;
  }

  // Loop iterations under `node`, counting each loop body's own loops once per iteration.
  double cost(TIntermNode* node) {
    if (!node) return 0;
    if (TIntermLoop* loop = node->getAsLoopNode()) {
      const double n = iterations(loop);
      const double body = std::max(1.0, cost(loop->getBody()));
      return std::min(CEILING, n * body);
    }
    if (TIntermAggregate* a = node->getAsAggregate()) {
      if (a->getOp() == glslang::EOpFunctionCall) {
        double sum = function_cost(std::string(a->getName().c_str()));
        for (TIntermNode* arg : a->getSequence()) sum += cost(arg);
        return std::min(CEILING, sum);
      }
      double sum = 0;
      for (TIntermNode* child : a->getSequence()) sum = std::min(CEILING, sum + cost(child));
      return sum;
    }
    if (TIntermBinary* b = node->getAsBinaryNode()) {
      note_assignment(b);
      return std::min(CEILING, cost(b->getLeft()) + cost(b->getRight()));
    }
    if (TIntermUnary* u = node->getAsUnaryNode()) return cost(u->getOperand());
    if (glslang::TIntermSelection* s = node->getAsSelectionNode())
      return std::min(CEILING,
                      cost(s->getCondition()) + std::max(cost(s->getTrueBlock()), cost(s->getFalseBlock())));
    if (glslang::TIntermBranch* br = node->getAsBranchNode()) return cost(br->getExpression());
    return 0;
  }

  // The loop index's initial value: the constant last assigned to it in the walk, which is
  // its declaration right before the loop.
  void note_assignment(TIntermBinary* b) {
    if (b->getOp() != glslang::EOpAssign || !b->getLeft()->getAsSymbolNode()) return;
    bool ok = true;
    const double v = constant_value(b->getRight(), ok);
    if (ok) starts_[b->getLeft()->getAsSymbolNode()->getId()] = v;
  }

  double iterations(TIntermLoop* loop) {
    TIntermBinary* test = loop->getTest() ? loop->getTest()->getAsBinaryNode() : nullptr;
    if (!test || !test->getLeft()->getAsSymbolNode())
      return fail("a loop's condition is not `index op constant`");
    const long long id = test->getLeft()->getAsSymbolNode()->getId();
    const bool is_float = test->getLeft()->getBasicType() == glslang::EbtFloat;
    auto start = starts_.find(id);
    bool ok = true;
    const double bound = constant_value(test->getRight(), ok);
    if (start == starts_.end() || !ok) return fail("a loop's start or bound is not constant");
    double step = 0;
    TIntermTyped* term = loop->getTerminal();
    if (TIntermUnary* u = term ? term->getAsUnaryNode() : nullptr) {
      switch (u->getOp()) {
        case glslang::EOpPostIncrement:
        case glslang::EOpPreIncrement:
          step = 1;
          break;
        case glslang::EOpPostDecrement:
        case glslang::EOpPreDecrement:
          step = -1;
          break;
        default:
          return fail("a loop's step is not constant");
      }
    } else if (TIntermBinary* b = term ? term->getAsBinaryNode() : nullptr) {
      step = constant_value(b->getRight(), ok);
      if (!ok) return fail("a loop's step is not constant");
      if (b->getOp() == glslang::EOpSubAssign)
        step = -step;
      else if (b->getOp() != glslang::EOpAddAssign)
        return fail("a loop's step is not constant");
    } else {
      return fail("a loop has no step");
    }
    const glslang::TOperator op = test->getOp();
    auto holds = [op](double v, double limit) {
      switch (op) {
        case glslang::EOpLessThan:
          return v < limit;
        case glslang::EOpLessThanEqual:
          return v <= limit;
        case glslang::EOpGreaterThan:
          return v > limit;
        case glslang::EOpGreaterThanEqual:
          return v >= limit;
        case glslang::EOpEqual:
          return v == limit;
        case glslang::EOpNotEqual:
          return v != limit;
        default:
          return false;
      }
    };
    // Stepped as the GPU steps it, in the index's own type, until the bound or past the
    // limit (a step of 0, or one away from the bound, never ends).
    double n = 0;
    if (is_float) {
      float v = static_cast<float>(start->second);
      const float s = static_cast<float>(step), limit = static_cast<float>(bound);
      while (holds(v, limit) && n <= MAX_EFFECT_LOOP_ITERATIONS) {
        ++n;
        v += s;
      }
    } else {
      long long v = static_cast<long long>(start->second);
      const auto s = static_cast<long long>(step);
      while (holds(static_cast<double>(v), bound) && n <= MAX_EFFECT_LOOP_ITERATIONS) {
        ++n;
        v += s;
      }
    }
    return n;
  }

  double fail(std::string why) {
    if (problem.empty()) problem = std::move(why);
    return CEILING;
  }

  std::map<std::string, TIntermAggregate*> functions_;
  std::map<std::string, double> memo_;
  std::set<std::string> visiting_;
  std::map<long long, double> starts_;
};

void init_glslang() {
  static std::once_flag once;
  std::call_once(once, [] { glslang::InitializeProcess(); });
}

}  // namespace

support::Result<void> check_effect_shader(std::string_view fragment) {
  if (fragment.size() > MAX_EFFECT_SHADER_BYTES)
    return support::failf(support::ErrorKind::InvalidData, "shader text of {} bytes is above the limit of {}",
                          fragment.size(), MAX_EFFECT_SHADER_BYTES);
  if (fragment.find('\0') != std::string_view::npos)
    return support::fail("shader text holds a NUL byte", support::ErrorKind::InvalidData);
  init_glslang();
  TBuiltInResource resources = *GetDefaultResources();
  resources.limits.nonInductiveForLoops = false;
  resources.limits.whileLoops = false;
  resources.limits.doWhileLoops = false;

  glslang::TShader shader(EShLangFragment);
  const std::string text(fragment);
  const char* strings[] = {text.c_str()};
  const int lengths[] = {static_cast<int>(text.size())};
  shader.setStringsWithLengths(strings, lengths, 1);
  shader.setEnvInput(glslang::EShSourceGlsl, EShLangFragment, glslang::EShClientNone, 0);
  shader.setEnvClient(glslang::EShClientNone, glslang::EShTargetClientVersion(0));
  shader.setEnvTarget(glslang::EShTargetNone, glslang::EShTargetLanguageVersion(0));
  const bool parsed = shader.parse(&resources, 100, EEsProfile, false, false, EShMsgDefault);
  const glslang::TIntermediate* unit = shader.getIntermediate();
  if (parsed && unit && (unit->getVersion() != 100 || unit->getProfile() != EEsProfile))
    return support::failf(support::ErrorKind::InvalidData,
                          "shader is not GLSL ES 1.00 within its loop limits: version {} is not 100",
                          unit->getVersion());
  if (!parsed) {
    std::string log = shader.getInfoLog();
    while (!log.empty() && (log.back() == '\n' || log.back() == '\0')) log.pop_back();
    return support::failf(support::ErrorKind::InvalidData,
                          "shader is not GLSL ES 1.00 within its loop limits: {}", log);
  }
  TIntermNode* root = shader.getIntermediate() ? shader.getIntermediate()->getTreeRoot() : nullptr;
  TIntermAggregate* top = root ? root->getAsAggregate() : nullptr;
  if (!top) return {};
  LoopCounter counter(top);
  const auto total = counter.main_cost();
  if (!counter.problem.empty())
    return support::failf(support::ErrorKind::InvalidData, "shader loop cannot be bounded: {}",
                          counter.problem);
  if (*total > MAX_EFFECT_LOOP_ITERATIONS)
    return support::failf(support::ErrorKind::InvalidData,
                          "shader runs {} loop iterations per pixel, above the limit of {}", *total,
                          MAX_EFFECT_LOOP_ITERATIONS);
  return {};
}

}  // namespace chart::core
