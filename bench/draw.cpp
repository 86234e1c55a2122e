// Drawing a busy screen: 1500 images and 200 texts, 1000 of them moving every frame. The engine's own share
// (walking the tree and building the geometry) is measured apart from a whole frame on the headless software
// renderer, whose rasterising dominates.
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>

#include <benchmark/benchmark.h>

#include "engine/display.h"
#include "engine/runtime.h"

namespace {

constexpr int imageCount = 1500, textCount = 200, movingCount = 1000, imageFiles = 12;

struct Scene {
    std::filesystem::path assets;
    std::unique_ptr<engine::Runtime> rt;
    std::vector<engine::ObjectPtr> moving;
    double step = 0;

    Scene() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmi-bench-XXXXXX").string();
        assets = mkdtemp(pattern.data()) ? pattern : "velmi-bench-assets";
        std::filesystem::create_directories(assets / "image");
        // A handful of real picture files, drawn and saved by a short headless run.
        for (int i = 0; i < imageFiles; ++i) {
            engine::Options o;
            o.headless = true;
            o.width = 48 + 4 * i;
            o.height = 48;
            engine::Runtime maker(o);
            engine::newCircle(nullptr, 595, 320, 300)->setFill({40.0 + 15 * i, 200, 255.0 - 15 * i});
            maker.screenshot((assets / ("image/p" + std::to_string(i) + ".png")).string());
        }
        engine::Options o;
        o.headless = true;
        o.assets = assets.string();
        rt = std::make_unique<engine::Runtime>(o);
        // Twenty groups, as screens nest their objects.
        std::vector<std::shared_ptr<engine::Group>> groups;
        for (int g = 0; g < 20; ++g)
            groups.push_back(engine::newGroup());
        for (int i = 0; i < imageCount; ++i) {
            auto img =
                engine::newImage(groups[i % 20].get(), "image/p" + std::to_string(i % imageFiles) + ".png");
            img->x = (i * 37) % 1190;
            img->y = (i * 53) % 640;
            img->rotation = i % 30;
            img->alpha = 0.5 + (i % 5) * 0.1;
            if (i < movingCount - textCount / 2) moving.push_back(img);
        }
        for (int i = 0; i < textCount; ++i) {
            auto t = engine::newText(groups[i % 20].get(), "Punti " + std::to_string(i * 10), (i * 97) % 1190,
                                     (i * 31) % 640, 24);
            if (i < textCount / 2) moving.push_back(t);
        }
    }
    ~Scene() {
        rt.reset();
        std::filesystem::remove_all(assets);
    }
    void move() {
        step += 1;
        for (std::size_t i = 0; i < moving.size(); ++i) {
            auto& o = *moving[i];
            o.x = std::fmod(o.x + 1.5, 1190);
            o.rotation = std::fmod(o.rotation + 0.5, 360);
        }
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

// What the engine spends on a frame outside the renderer: moving 1000 objects and building the geometry.
void BM_EngineShareOfAFrame(benchmark::State& state) {
    Scene& s = scene();
    s.rt->prepareFrame(); // rendered text cached, as on any frame after the first
    for (auto _ : state) {
        s.move();
        s.rt->prepareFrame();
    }
}
BENCHMARK(BM_EngineShareOfAFrame)->Unit(benchmark::kMicrosecond);

// A whole frame on the headless software renderer, rasterising 1280 x 720 included.
void BM_WholeFrameSoftwareRenderer(benchmark::State& state) {
    Scene& s = scene();
    s.rt->draw();
    for (auto _ : state) {
        s.move();
        s.rt->draw();
    }
}
BENCHMARK(BM_WholeFrameSoftwareRenderer)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
