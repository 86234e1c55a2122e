// The peer: the same title screen and screen switch written directly on SFML, a widely used 2D engine, with
// tweeny for the tweens, so bench/table can set our window frames beside what a plain engine spends on the
// same picture. Same window size, same pictures from the game's assets, same pacing, same output lines as
// bench_window.
//
//   peer_window ASSETS startup   the wall-clock time at the first displayed frame, the peak resident memory
//   peer_window ASSETS frames    the idle title screen, then a whole switch: 500 bubbles, 1000 tweens,
//   curtain
#include <sys/resource.h>

#include <SFML/Graphics.hpp>
#include <tweeny/tweeny.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kContentW = 1190, kContentH = 640;

// The process's CPU time, every thread's (the renderer's own threads among them), in ms.
double cpuMs() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 +
           (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
}

struct Figures {
    std::vector<double> ms;
    double cpuPerFrame = 0;
    void print(const char* what) const {
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        double sum = 0;
        for (double v : s)
            sum += v;
        auto q = [&](double p) {
            return s.empty() ? 0 : s[std::min(s.size() - 1, std::size_t(p * s.size()))];
        };
        std::printf("%s mean=%.3f p50=%.3f p99=%.3f worst=%.3f frames=%zu cpu=%.3f\n", what,
                    s.empty() ? 0 : sum / s.size(), q(0.5), q(0.99), s.empty() ? 0 : s.back(), s.size(),
                    cpuPerFrame);
    }
};

struct Bubble {
    sf::Sprite sprite;
    tweeny::tween<float> grow, shrink;
    double delay;
    bool gone = false;
};

// The title screen as the game builds it: the sky, two sliding rows of dots, the water loop, the halo, the
// logo and four buttons.
struct Title {
    std::vector<sf::Texture> textures;
    sf::RectangleShape sky;
    std::vector<sf::Sprite> dots, water, still;
    double slide = 0;

    explicit Title(const std::string& assets) {
        const char* files[] = {
            "texture/texture_pallini.png", "home/aqua_loop.png",         "home/home_alonenero.png",
            "home/home_logo.png",          "home/home_impostazioni.png", "home/home_play.png",
            "home/alsoplay0001.png",       "home/alsoplay0002.png",      "home/bolla.png"};
        textures.resize(std::size(files));
        for (std::size_t i = 0; i < std::size(files); ++i) {
            textures[i].loadFromFile(assets + "/image/" + files[i]);
            textures[i].setSmooth(true); // filtered when scaled, as the game draws its pictures
        }
        sky.setSize({kContentW, kContentH});
        sky.setFillColor(sf::Color(120, 190, 230));
        for (int r = 12; r >= 1; --r)
            for (int k = 0; k < 2; ++k) {
                sf::Sprite s(textures[0]);
                s.setOrigin(600, 50);
                s.setPosition(-(r - 1) * 100.f + k * 1200 + kContentW / 4, (r - 1) * 100.f);
                dots.push_back(s);
            }
        for (int i = 0; i < 2; ++i) {
            sf::Sprite s(textures[1]);
            s.setOrigin(595, 110);
            s.setPosition(kContentW / 2 + i * kContentW, kContentH - 110);
            water.push_back(s);
        }
        auto place = [&](int t, float x, float y) {
            sf::Sprite s(textures[t]);
            s.setOrigin(textures[t].getSize().x / 2.f, textures[t].getSize().y / 2.f);
            s.setPosition(x, y);
            still.push_back(s);
        };
        place(2, kContentW / 2, kContentH / 2);
        place(3, kContentW / 2, 190);
        for (int i = 0; i < 4; ++i)
            place(4 + i, kContentW / 2 - 300 + i * 200, 470);
    }
    void step() {
        slide = slide + 0.5 >= 1200 ? 0 : slide + 0.5;
        for (auto& s : dots)
            s.move(-0.5f, 0);
        for (auto& s : water)
            s.move(-1.f, 0);
    }
    void draw(sf::RenderWindow& w) const {
        w.draw(sky);
        for (const auto& s : dots)
            w.draw(s);
        for (const auto& s : water)
            w.draw(s);
        for (const auto& s : still)
            w.draw(s);
    }
};

template <class F> Figures paced(double ms, F frame) {
    Figures f;
    const auto end = Clock::now() + std::chrono::microseconds(long(ms * 1000));
    auto next = Clock::now();
    const double cpuStart = cpuMs();
    while (Clock::now() < end) {
        const auto a = Clock::now();
        frame();
        f.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
        next += std::chrono::microseconds(16667);
        if (next > Clock::now())
            std::this_thread::sleep_until(next);
        else
            next = Clock::now();
    }
    if (!f.ms.empty()) f.cpuPerFrame = (cpuMs() - cpuStart) / double(f.ms.size());
    return f;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: peer_window ASSETS startup|frames\n");
        return 2;
    }
    const std::string assets = argv[1], mode = argv[2];
    sf::RenderWindow window(sf::VideoMode(1280, 720), "peer");
    window.setVerticalSyncEnabled(false);
    // The content area scaled to fill the window, the overflow cropped on both sides, as the game does.
    const float scale = std::max(1280 / kContentW, 720 / kContentH);
    sf::View view(sf::FloatRect(0, 0, kContentW, kContentH));
    view.setSize(1280 / scale, 720 / scale);
    view.setCenter(kContentW / 2, kContentH / 2);
    window.setView(view);
    Title title(assets);
    auto events = [&] {
        sf::Event e;
        while (window.pollEvent(e)) {
        }
    };
    if (mode == "startup") {
        events();
        window.clear();
        title.draw(window);
        window.display();
        rusage use{};
        getrusage(RUSAGE_SELF, &use);
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::printf("first_frame_unix_ns=%lld peak_rss_mb=%.1f\n",
                    (long long)std::chrono::duration_cast<std::chrono::nanoseconds>(now).count(),
                    use.ru_maxrss / 1024.0);
        return 0;
    }
    auto titleFrame = [&] {
        events();
        title.step();
        window.clear();
        title.draw(window);
        window.display();
    };
    paced(1500, titleFrame);
    paced(2000, titleFrame).print("idle_title");

    // The switch: 500 bubbles at random places, each growing after a random delay and shrinking 2 s later,
    // and the curtain darkening at 1000 ms and clearing from 1300 ms.
    std::mt19937 random(1);
    std::vector<Bubble> bubbles(500);
    for (auto& b : bubbles) {
        b.sprite.setTexture(title.textures[8]);
        b.sprite.setOrigin(60, 60);
        b.sprite.setPosition(float(random() % 1191), float(random() % 641));
        b.sprite.setScale(0.001f, 0.001f);
        const float r = float(4 + random() % 7) / 10;
        b.delay = double(random() % 1001);
        b.grow = tweeny::from(0.001f).to(r).during(200).via(tweeny::easing::exponentialInOut);
        b.shrink = tweeny::from(r).to(0.001f).during(200).via(tweeny::easing::exponentialInOut);
    }
    sf::RectangleShape curtain({kContentW, kContentH});
    const auto start = Clock::now();
    double last = 0;
    paced(3400, [&] {
        events();
        const double t = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        const int dt = std::max(0, int(t - last));
        last = t;
        title.step();
        for (auto& b : bubbles) {
            if (b.gone) continue;
            float s = 0.001f;
            if (t >= b.delay + 2000) {
                s = b.shrink.step(dt);
                if (b.shrink.progress() >= 1) b.gone = true;
            } else if (t >= b.delay) {
                s = b.grow.step(dt);
            }
            b.sprite.setScale(s, s);
        }
        const double c = t < 1000 ? 0 : t < 1300 ? (t - 1000) / 300 : t < 1600 ? 1 - (t - 1300) / 300 : 0;
        curtain.setFillColor(sf::Color(1, 1, 1, sf::Uint8(255 * std::clamp(c, 0.0, 1.0))));
        window.clear();
        title.draw(window);
        window.draw(curtain);
        for (const auto& b : bubbles)
            if (!b.gone) window.draw(b.sprite);
        window.display();
    }).print("switch");
    return 0;
}
