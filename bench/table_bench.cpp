// Drawing, dealing and hit testing, each against what it must cost at least.

#include <benchmark/benchmark.h>

#include <QApplication>

#include "display/drawing.h"
#include "display/geometry.h"
#include "game/deal.h"
#include "platform/client_area.h"
#include "tests/display/busy_table.h"

namespace corvale {
namespace {

struct Size {
  int width, height;
};
constexpr Size kSizes[] = {{640, 480}, {1920, 1080}, {3840, 2160}};

class Surface : public DrawingTarget {
 public:
  explicit Surface(Size size) : width_(size.width) {
    bitmap_.SetSize(size.width, size.height);
    bitmap_.Canvas().Brush.Color = clGreen;
  }
  TCanvas& Canvas() override { return bitmap_.Canvas(); }
  int ClientWidth() const override { return width_; }
  void Repaint() override { Fill(); }
  void Fill() { bitmap_.Canvas().Fill(clGreen); }

 private:
  TBitmap bitmap_;
  int width_;
};

struct Fixture {
  explicit Fixture(Size size) : surface(size), table(BusyTable()), drawing(surface, pictures, table) {
    pictures.LoadBuiltIn();
    drawing.ArenaUpdate();
  }
  Surface surface;
  Pictures pictures;
  TableState table;
  TableDrawing drawing;
};

void SetSizeArgs(benchmark::internal::Benchmark* b) {
  for (const Size& s : kSizes) b->Args({s.width, s.height});
}

Size SizeOf(const benchmark::State& state) {
  return Size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
}

// The floor: a plain fill of a surface of that size.
void BM_Fill(benchmark::State& state) {
  Surface surface(SizeOf(state));
  for (auto _ : state) {
    surface.Fill();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Fill)->Apply(SetSizeArgs);

void BM_FullRedraw(benchmark::State& state) {
  Fixture f(SizeOf(state));
  for (auto _ : state) {
    f.drawing.ArenaUpdate();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FullRedraw)->Apply(SetSizeArgs);

// A reserve card put on a build pile: the target, then the whole reserve.
void BM_MoveReserveCard(benchmark::State& state) {
  Fixture f(SizeOf(state));
  f.table.At(1, 2).Top = f.table.At(1, 2).Base;
  f.table.ReserveCount = 15;
  for (auto _ : state) {
    f.drawing.UpdatePile(1, 2);
    f.drawing.UpdatePile(5, 1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MoveReserveCard)->Apply(SetSizeArgs);

// A run of twelve moving from one build pile to an empty one.
void BM_MoveRun(benchmark::State& state) {
  Fixture f(SizeOf(state));
  f.table.At(4, 4) = f.table.At(1, 4);
  f.table.At(1, 4).Empty = true;
  for (auto _ : state) {
    f.drawing.UpdatePile(4, 4);
    f.drawing.UpdatePile(1, 4);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MoveRun)->Apply(SetSizeArgs);

void BM_Deal(benchmark::State& state) {
  TableState t;
  SeededRandom random(7);
  for (auto _ : state) {
    DealTable(t, random);
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(BM_Deal);

void BM_HitTest(benchmark::State& state) {
  int x = 0, y = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(HitTest(x, y, 1920, 16));
    x = (x + 37) % 1920;
    y = (y + 11) % 1080;
  }
}
BENCHMARK(BM_HitTest);

void BM_GetBitmap(benchmark::State& state) {
  Fixture f(Size{640, 480});
  std::int8_t suit = 1, rank = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(&f.drawing.GetBitmap(TCard{suit, rank}));
    if (++rank > 13) {
      rank = 1;
      suit = static_cast<std::int8_t>(suit % 4 + 1);
    }
  }
}
BENCHMARK(BM_GetBitmap);

// The window's paint: a whole client area, and one move of the drag
// rectangle (which repaints only its old and new bounds).
class Window : public ClientEvents {
 public:
  explicit Window(Size size) : area(*this, nullptr) {
    area.resize(size.width, size.height);
    area.show();
    QCoreApplication::processEvents();
    area.Canvas().Fill(clGreen);
    QCoreApplication::processEvents();
  }
  void ClientClick(int, int) override {}
  void ClientMouseMove(int, int) override {}
  void ClientKey(QChar) override {}
  void ClientResize() override {}
  ClientArea area;
};

// Each iteration asks for a repaint and lets the window system's update
// run, which paints exactly the region asked for.
void BM_PaintWholeArea(benchmark::State& state) {
  Window w(SizeOf(state));
  for (auto _ : state) {
    w.area.update();
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_PaintWholeArea)->Apply(SetSizeArgs);

void BM_PaintDragMove(benchmark::State& state) {
  Window w(SizeOf(state));
  int x = 100;
  for (auto _ : state) {
    w.area.ShowOverlay(DragRect(x, 300), clGreen);
    QCoreApplication::processEvents();
    x = x == 100 ? 108 : 100;
  }
}
BENCHMARK(BM_PaintDragMove)->Apply(SetSizeArgs);

}  // namespace
}  // namespace corvale

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
