// The two characters: a standing sprite each (the stats' picture) and the frames of every
// animation state, drawn from a pose per frame: joints placed in pixels, limbs as rounded strokes,
// then a dark outline so the silhouette reads against the grass. Frames are 80x96 with the feet
// on the bottom rows, drawn to stand on a pivot of (0.5, 0).
#include <cmath>
#include <string>
#include <vector>

#include "tools/art/Pictures.h"

namespace art {
namespace {

constexpr int kWidth = 80;
constexpr int kHeight = 96;
constexpr float kCx = kWidth / 2.f;
constexpr float kGround = 93.f;
constexpr float kPi = 3.14159265f;

struct Look {
    std::string name;
    Rgba shirt, shirtDark, trousers, socks, cap, hair;
    int number;
    bool ponytail;
};

const Rgba kSkin = Hex(238, 190, 150);
const Rgba kSkinDark = Hex(206, 150, 112);
const Rgba kShoe = Hex(34, 32, 36);
const Rgba kGlove = Hex(150, 92, 40);
const Rgba kGloveDark = Hex(110, 64, 26);
const Rgba kBat = Hex(214, 166, 104);
const Rgba kInk = Hex(24, 20, 26);
const Rgba kWhite = Hex(248, 248, 244);

enum class View { Front, Back, Side };

// Three joints of an arm (shoulder, elbow, hand) or a leg (hip, knee, foot).
struct Chain {
    Point root, mid, end;
};

struct Pose {
    View view = View::Front;
    Point head{kCx, 20};
    Point neck{kCx, 32};
    Point pelvis{kCx, 60};
    Chain armA, armB;  // front and back views: A on the viewer's left; side view: A far, B near
    Chain legA, legB;
    int gloveArm = 0;  // 0 none, 1 arm A, 2 arm B
    bool bat = false;
    Point batGrip, batTip;
    bool batBehind = false;  // drawn before the body
};

Point Add(Point p, float dx, float dy) { return {p.x + dx, p.y + dy}; }

void DrawLeg(Raster& img, const Look& look, const Chain& leg) {
    img.Limb(leg.root, leg.mid, 4.6f, 3.9f, look.trousers);
    // Stockings in the team colour from just under the knee.
    const Point under{leg.mid.x + (leg.end.x - leg.mid.x) * 0.2f, leg.mid.y + (leg.end.y - leg.mid.y) * 0.2f};
    img.Limb(leg.mid, under, 3.9f, 3.6f, look.trousers);
    img.Limb(under, leg.end, 3.6f, 3.f, look.socks);
    // The shoe points away from the body in side views, down in the others.
    img.Ellipse(leg.end.x + 1.5f, leg.end.y + 0.5f, 5.f, 2.8f, kShoe);
}

void DrawArm(Raster& img, const Look& look, const Chain& arm, bool glove, View view) {
    const Point sleeve{arm.root.x + (arm.mid.x - arm.root.x) * 0.6f, arm.root.y + (arm.mid.y - arm.root.y) * 0.6f};
    img.Limb(arm.root, arm.mid, 3.4f, 3.0f, kSkin);
    img.Limb(arm.mid, arm.end, 3.0f, 2.7f, kSkin);
    img.Limb(arm.root, sleeve, 4.4f, 3.8f, look.shirt);
    if (glove) {
        img.Ellipse(arm.end.x, arm.end.y, 5.2f, 6.2f, kGlove);
        img.Ellipse(arm.end.x + (view == View::Back ? -1.f : 1.f), arm.end.y + 1.f, 2.6f, 3.4f, kGloveDark);
    } else {
        img.Disc(arm.end.x, arm.end.y, 3.f, kSkin);
    }
}

void DrawBat(Raster& img, const Pose& p) {
    img.Limb(p.batGrip, p.batTip, 1.5f, 3.1f, kBat);
    const float dx = p.batTip.x - p.batGrip.x, dy = p.batTip.y - p.batGrip.y;
    img.Disc(p.batGrip.x - dx * 0.05f, p.batGrip.y - dy * 0.05f, 2.f, Shade(kBat, 0.75f));  // knob
}

// The torso as a tapered slab from the shoulders to the hips, with a belt.
void DrawTorso(Raster& img, const Look& look, const Pose& p) {
    const bool side = p.view == View::Side;
    const float shoulders = side ? 8.f : 11.5f, hips = side ? 7.f : 9.f;
    const float dx = p.pelvis.x - p.neck.x, dy = p.pelvis.y - p.neck.y;
    const float len = std::hypot(dx, dy);
    const float nx = -dy / len, ny = dx / len;  // across the body
    const Point top = Add(p.neck, dx / len * 2.f, dy / len * 2.f);
    const std::vector<Point> slab = {
        {top.x + nx * shoulders, top.y + ny * shoulders}, {p.pelvis.x + nx * hips, p.pelvis.y + ny * hips},
        {p.pelvis.x - nx * hips, p.pelvis.y - ny * hips}, {top.x - nx * shoulders, top.y - ny * shoulders}};
    img.Polygon(slab, look.shirt);
    img.Capsule(Add(top, nx * (shoulders - 3.f), ny * (shoulders - 3.f)), Add(top, -nx * (shoulders - 3.f), -ny * (shoulders - 3.f)), 3.f, look.shirt);
    // A shadow down one side gives the body some roundness.
    const std::vector<Point> shade = {
        {top.x - nx * shoulders * 0.45f, top.y - ny * shoulders * 0.45f}, {p.pelvis.x - nx * hips * 0.45f, p.pelvis.y - ny * hips * 0.45f},
        {p.pelvis.x - nx * hips, p.pelvis.y - ny * hips}, {top.x - nx * shoulders, top.y - ny * shoulders}};
    img.Polygon(shade, WithAlpha(look.shirtDark, 0.55f));
    // Belt.
    const Point belt = Add(p.pelvis, -dx / len * 2.5f, -dy / len * 2.5f);
    img.Capsule(Add(belt, nx * (hips - 1.f), ny * (hips - 1.f)), Add(belt, -nx * (hips - 1.f), -ny * (hips - 1.f)), 1.4f, kInk);
    if (p.view == View::Front) {
        // Piping down the front.
        img.Capsule(Add(top, dx / len * 3.f, dy / len * 3.f), Add(belt, -dx / len * 2.f, -dy / len * 2.f), 0.6f, WithAlpha(kWhite, 0.8f));
    }
}

// Seven-segment digits on the shirt's back.
void DrawNumber(Raster& img, int digit, Point centre) {
    static const int kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const float w = 3.f, h = 4.f;
    const Point a{centre.x - w, centre.y - h}, b{centre.x + w, centre.y - h}, c{centre.x - w, centre.y},
        d{centre.x + w, centre.y}, e{centre.x - w, centre.y + h}, f{centre.x + w, centre.y + h};
    const Point seg[7][2] = {{a, b}, {b, d}, {d, f}, {e, f}, {c, e}, {a, c}, {c, d}};
    for (int i = 0; i < 7; ++i)
        if (kSegments[digit] & (1 << i)) img.Capsule(seg[i][0], seg[i][1], 1.1f, kWhite);
}

// The cap's crown: the upper part of a disc over the head.
void DrawCrown(Raster& img, Point head, float r, float cut, const Rgba& c) {
    img.Shape(head.x - r, head.y - r, head.x + r, head.y + cut,
              [=](float x, float y) { return std::max(std::hypot(x - head.x, y - head.y) - r, y - (head.y + cut)); }, c);
}

void DrawHead(Raster& img, const Look& look, const Pose& p) {
    const Point h = p.head;
    const float r = 9.f;
    img.Limb(p.neck, Add(h, 0, 5), 3.f, 3.f, kSkinDark);
    switch (p.view) {
    case View::Front:
        if (look.ponytail) img.Capsule(Add(h, 7.f, 2.f), Add(h, 9.f, 12.f), 2.8f, look.hair);
        img.Disc(h.x - r + 0.5f, h.y + 2.f, 2.2f, kSkinDark);  // ears
        img.Disc(h.x + r - 0.5f, h.y + 2.f, 2.2f, kSkinDark);
        img.Disc(h.x, h.y, r, kSkin);
        img.Disc(h.x - 3.5f, h.y + 2.f, 1.3f, kInk);  // eyes
        img.Disc(h.x + 3.5f, h.y + 2.f, 1.3f, kInk);
        img.Capsule(Add(h, -2.f, 6.f), Add(h, 2.f, 6.f), 0.6f, Hex(150, 70, 60));
        DrawCrown(img, h, r + 0.8f, -2.f, look.cap);
        img.Ellipse(h.x, h.y - 1.5f, r + 1.5f, 2.4f, Shade(look.cap, 0.7f));  // the peak, seen end on
        img.Disc(h.x, h.y - 6.f, 2.2f, WithAlpha(kWhite, 0.9f));  // badge
        break;
    case View::Back:
        img.Disc(h.x - r + 0.5f, h.y + 2.f, 2.2f, kSkinDark);
        img.Disc(h.x + r - 0.5f, h.y + 2.f, 2.2f, kSkinDark);
        img.Disc(h.x, h.y, r, look.hair);
        DrawCrown(img, h, r + 0.8f, 0.f, look.cap);
        img.Capsule(Add(h, -3.f, 0.5f), Add(h, 3.f, 0.5f), 1.f, Shade(look.cap, 0.7f));  // strap
        if (look.ponytail) img.Capsule(Add(h, 0.f, 2.f), Add(h, 1.f, 15.f), 3.f, look.hair);
        break;
    case View::Side:
        if (look.ponytail) img.Capsule(Add(h, -6.f, 1.f), Add(h, -10.f, 12.f), 2.8f, look.hair);
        img.Disc(h.x, h.y, r, kSkin);
        img.Disc(h.x - 4.f, h.y, r - 3.f, look.hair);  // back of the head
        img.Disc(h.x - 1.f, h.y + 2.f, 2.3f, kSkinDark);  // ear
        img.Disc(h.x + r - 0.5f, h.y + 2.5f, 1.8f, kSkin);  // nose
        img.Disc(h.x + 5.f, h.y + 1.5f, 1.3f, kInk);  // eye
        DrawCrown(img, h, r + 0.8f, -2.f, look.cap);
        img.Capsule(Add(h, 4.f, -2.f), Add(h, r + 6.f, -1.f), 1.6f, Shade(look.cap, 0.75f));  // peak
        break;
    }
}

Raster DrawPose(const Look& look, const Pose& p) {
    Raster img(kWidth, kHeight);
    const bool side = p.view == View::Side;
    if (p.bat && p.batBehind) DrawBat(img, p);
    if (side) DrawArm(img, look, p.armA, p.gloveArm == 1, p.view);
    DrawLeg(img, look, p.legA);
    DrawLeg(img, look, p.legB);
    DrawTorso(img, look, p);
    if (p.view == View::Back) DrawNumber(img, look.number, Add(p.neck, (p.pelvis.x - p.neck.x) * 0.35f, 12.f));
    DrawHead(img, look, p);
    if (!side) DrawArm(img, look, p.armA, p.gloveArm == 1, p.view);
    DrawArm(img, look, p.armB, p.gloveArm == 2, p.view);
    if (p.bat && !p.batBehind) DrawBat(img, p);
    img.Outline(kInk);
    // A soft shadow on the ground, under the outline.
    Raster out(kWidth, kHeight);
    out.Ellipse(kCx, kGround + 0.5f, 14.f, 2.5f, Hex(0, 0, 0, 60));
    out.Paste(img, 0, 0);
    return out;
}

// ---- poses ------------------------------------------------------------------------------------

// Standing facing the camera (or away from it), the glove on the figure's left hand.
Pose Standing(View view, float breath) {
    Pose p;
    p.view = view;
    p.head = {kCx, 20 + breath};
    p.neck = {kCx, 32 + breath};
    p.pelvis = {kCx, 60};
    const float s = breath * 0.5f;
    p.armA = {{kCx - 11, 36 + breath}, {kCx - 14, 47 + s}, {kCx - 14, 57 + s}};
    p.armB = {{kCx + 11, 36 + breath}, {kCx + 14, 47 + s}, {kCx + 13, 57 + s}};
    p.legA = {{kCx - 5, 61}, {kCx - 6, 77}, {kCx - 7, kGround - 2}};
    p.legB = {{kCx + 5, 61}, {kCx + 6, 77}, {kCx + 7, kGround - 2}};
    p.gloveArm = view == View::Front ? 2 : 1;
    return p;
}

// One of `count` frames of a run towards the camera (front) or away from it (back).
Pose Running(View view, int frame, int count) {
    const float phase = 2.f * kPi * frame / count;
    const float s = std::sin(phase);
    const float bob = -2.f * std::abs(std::cos(phase));
    Pose p = Standing(view, 0.f);
    p.head = {kCx, 21 + bob};
    p.neck = {kCx, 33 + bob};
    p.pelvis = {kCx, 61 + bob};
    auto leg = [&](float side, float lift) {
        // A lifted leg bends: the knee rises and the foot tucks under.
        const float up = std::max(lift, 0.f), back = std::max(-lift, 0.f);
        return Chain{{kCx + side * 5, 62 + bob}, {kCx + side * 6, 77 + bob - up * 7 + back * 1},
                     {kCx + side * 6.5f, kGround - 2 - up * 10 - back * 3}};
    };
    p.legA = leg(-1.f, s);
    p.legB = leg(1.f, -s);
    auto arm = [&](float side, float swing) {
        // The arm that swings forward comes up and in; the other goes back and out of sight.
        const float fwd = std::max(swing, 0.f);
        return Chain{{kCx + side * 11, 37 + bob}, {kCx + side * (14 - fwd * 2), 46 + bob - fwd * 2},
                     {kCx + side * (13 - fwd * 6), 54 + bob - fwd * 9}};
    };
    p.armA = arm(-1.f, -s);
    p.armB = arm(1.f, s);
    return p;
}

// Side-on stance, facing the viewer's right: legs apart, knees a little bent.
Pose Stance() {
    Pose p;
    p.view = View::Side;
    p.head = {kCx + 1, 21};
    p.neck = {kCx, 33};
    p.pelvis = {kCx - 1, 60};
    p.legA = {{kCx - 3, 61}, {kCx - 10, 76}, {kCx - 14, kGround - 2}};
    p.legB = {{kCx + 1, 61}, {kCx + 9, 76}, {kCx + 11, kGround - 2}};
    p.armA = {{kCx - 2, 37}, {kCx - 6, 48}, {kCx - 2, 56}};
    p.armB = {{kCx + 1, 37}, {kCx + 4, 48}, {kCx + 8, 56}};
    return p;
}

// The batter, the two hands together on the grip, the bat from there towards `tip`.
Pose Batting(Point hands, Point tip, bool behind, float lean) {
    Pose p = Stance();
    p.head.x += lean;
    p.neck.x += lean * 0.8f;
    p.armA = {{p.neck.x - 2, 37}, {(p.neck.x + hands.x) / 2 - 3, (37 + hands.y) / 2 + 4}, hands};
    p.armB = {{p.neck.x + 1, 37}, {(p.neck.x + hands.x) / 2 + 2, (37 + hands.y) / 2 + 5}, Add(hands, 1.5f, -1.f)};
    p.bat = true;
    p.batGrip = hands;
    p.batTip = tip;
    p.batBehind = behind;
    return p;
}

std::vector<Pose> Frames(const std::string& state) {
    std::vector<Pose> out;
    if (state == "Idle") {
        for (float b : {0.f, 0.5f, 1.f, 0.5f}) out.push_back(Standing(View::Front, b));
    } else if (state == "RunningDown" || state == "RunningUp") {
        const View view = state == "RunningDown" ? View::Front : View::Back;
        for (int i = 0; i < 6; ++i) out.push_back(Running(view, i, 6));
    } else if (state == "HandingBall") {
        // Bat on the shoulder, the free hand bringing the ball up for the toss.
        for (float raise : {0.f, 5.f, 10.f}) {
            Pose p = Stance();
            p.armA = {{kCx - 2, 37}, {kCx - 8, 44}, {kCx - 4, 38}};
            p.armB = {{kCx + 1, 37}, {kCx + 8, 47 - raise * 0.3f}, {kCx + 12, 54 - raise}};
            p.bat = true;
            p.batGrip = {kCx - 4, 38};
            p.batTip = {kCx - 20, 12};
            p.batBehind = true;
            out.push_back(p);
        }
    } else if (state == "TossBall") {
        // The toss: the free hand up high, then both hands to the grip, bat raised.
        Pose up = Stance();
        up.armA = {{kCx - 2, 37}, {kCx - 8, 44}, {kCx - 4, 38}};
        up.armB = {{kCx + 1, 37}, {kCx + 8, 30}, {kCx + 11, 21}};
        up.bat = true;
        up.batGrip = {kCx - 4, 38};
        up.batTip = {kCx - 20, 12};
        up.batBehind = true;
        out.push_back(up);
        Pose down = up;
        down.armB = {{kCx + 1, 37}, {kCx + 8, 44}, {kCx + 6, 46}};
        out.push_back(down);
        out.push_back(Batting({kCx - 6, 38}, {kCx - 16, 10}, true, 0.f));
        out.push_back(Batting({kCx - 7, 37}, {kCx - 15, 9}, true, 0.f));
    } else if (state == "HittingBall") {
        out.push_back(Batting({kCx - 9, 40}, {kCx - 26, 20}, true, -1.f));   // load
        out.push_back(Batting({kCx + 6, 50}, {kCx + 34, 48}, false, 2.f));   // contact, bat level
        out.push_back(Batting({kCx + 8, 36}, {kCx - 14, 18}, true, 3.f));    // through, round the back
        out.push_back(Batting({kCx + 2, 35}, {kCx - 22, 40}, true, 2.f));    // finish
    } else if (state == "Throwing") {
        Pose windUp = Stance();
        windUp.legA = {{kCx - 3, 61}, {kCx - 11, 76}, {kCx - 17, kGround - 2}};
        windUp.legB = {{kCx + 1, 61}, {kCx + 11, 75}, {kCx + 16, kGround - 2}};
        windUp.armA = {{kCx - 1, 37}, {kCx + 8, 38}, {kCx + 17, 38}};   // glove pointing at the target
        windUp.armB = {{kCx - 1, 37}, {kCx - 10, 36}, {kCx - 18, 27}};  // ball hand back
        windUp.gloveArm = 1;
        out.push_back(windUp);
        Pose release = windUp;
        release.head = {kCx + 5, 22};
        release.neck = {kCx + 3, 34};
        release.armA = {{kCx + 2, 38}, {kCx + 4, 48}, {kCx - 2, 54}};
        release.armB = {{kCx + 3, 38}, {kCx + 10, 28}, {kCx + 20, 24}};
        out.push_back(release);
        Pose through = release;
        through.head = {kCx + 7, 24};
        through.neck = {kCx + 5, 36};
        through.armB = {{kCx + 5, 40}, {kCx + 14, 48}, {kCx + 14, 60}};
        through.legA = {{kCx - 3, 61}, {kCx - 11, 72}, {kCx - 18, 80}};  // back leg swings up
        out.push_back(through);
        Pose recover = Stance();
        recover.gloveArm = 1;
        out.push_back(recover);
    }
    return out;
}

const char* const kStates[] = {"Idle", "RunningUp", "RunningDown", "HandingBall", "TossBall", "HittingBall", "Throwing"};

}  // namespace

bool DrawFigures(const std::filesystem::path& dir) {
    const Look looks[] = {
        {"Player1", Hex(206, 42, 42), Hex(130, 20, 24), Hex(238, 236, 228), Hex(170, 24, 30), Hex(176, 28, 32),
         Hex(92, 56, 30), 7, false},
        {"Player2", Hex(36, 96, 206), Hex(18, 48, 120), Hex(120, 124, 138), Hex(20, 40, 110), Hex(22, 44, 120),
         Hex(214, 160, 70), 4, true},
    };
    for (const Look& look : looks) {
        for (const char* state : kStates) {
            const std::vector<Pose> frames = Frames(state);
            for (std::size_t i = 0; i < frames.size(); ++i) {
                const Raster img = DrawPose(look, frames[i]);
                if (!Save(img, dir, "Characters/" + look.name + "/" + state + "_" + std::to_string(i) + ".png"))
                    return false;
                // The stats' single sprite is the first idle frame.
                if (std::string(state) == "Idle" && i == 0 && !Save(img, dir, "Characters/" + look.name + ".png"))
                    return false;
            }
        }
    }
    return true;
}

}  // namespace art
