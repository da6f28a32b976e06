/*
 * Builds a fixed list of named frames and carries it to and from a folder as PPM files.
 * answerFrames gathers random marker views, tilted views of one board and synthetic pictures
 * without a regular marker scene, all from constant seeds, so each run asks for the same list.
 * writeFrames stores every picture under its name and records the names in frames.txt, and
 * readFrames follows that list, so order and names survive the round trip. Names serve as file
 * names and must therefore be unique. File errors are thrown as std::runtime_error.
 */
#include "answer_frames.h"

#include <fstream>
#include <stdexcept>

#include "board_render.h"
#include "support/stress_frames.h"

namespace ostrel::web {

namespace {

using render::grey;

// Markers over the range a camera sees: sizes, rotations, tilts, lighting,
// blur, noise and backgrounds, drawn from a fixed seed.
void addMarkers(std::vector<NamedFrame> &frames, int width, int height, int count,
                std::uint64_t seed) {
  // All parameters are drawn from this one generator in sequence, so a new or moved draw changes
  // every later marker of the call.
  render::Random random(seed);
  const render::BackgroundKind kinds[] = {render::BackgroundKind::plain,
                                          render::BackgroundKind::texture,
                                          render::BackgroundKind::clutter};
  for (int i = 0; i < count; ++i) {
    render::MarkerParams p;
    p.width = width, p.height = height;
    // Relative to the shorter side, so that markers suit any frame: 72 to 288 px at 640 x 480.
    p.size = random.uniform(0.15, 0.6) * std::min(width, height);
    p.centerX = width / 2.0 + random.uniform(-0.2, 0.2) * width;
    p.centerY = height / 2.0 + random.uniform(-0.2, 0.2) * height;
    p.rotationDeg = random.uniform(0.0, 360.0);
    p.tiltX = random.uniform(-0.3, 0.3);
    p.tiltY = random.uniform(-0.3, 0.3);
    // One 32nd of the side, but at least 2 px, a floor that takes effect below a side of 64.
    p.dotRadius = std::max(2.0, p.size / 32.0);
    // Backgrounds take turns by index: 24 frames give eight of each kind.
    p.background.kind = kinds[i % 3];
    p.background.seed = random.next();
    p.effects.lightGradient = random.uniform(0.0, 0.3);
    p.effects.lightAngleDeg = random.uniform(0.0, 360.0);
    p.effects.blurSigma = random.uniform(0.0, 1.2);
    p.effects.noiseSigma = random.uniform(0.0, 6.0);
    p.effects.noiseSeed = random.next();
    // The frame size in the name keeps the calls for different sizes from using the same names.
    frames.push_back(
        {"marker_" + std::to_string(width) + "x" + std::to_string(height) + "_" + std::to_string(i),
         render::renderMarker(p).frame});
  }
}

// Tilted views of the board through a lens with barrel distortion: the
// board's pose on each, and the calibration from all of them.
void addBoards(std::vector<NamedFrame> &frames, int count, std::uint64_t seed) {
  render::BoardPage page{297, 210, {}};
  // The page is filled from answerBoard, so the pictures and the published table cannot drift
  // apart.
  for (const ostrel_board_marker &m : answerBoard) page.markers.push_back({m.id, m.x, m.y, m.side});
  const render::BoardCamera camera{640, 480, {560, 561, 322.5, 236.5, -0.2, 0.05}};
  const render::BoardRenderer renderer(camera, page);
  render::Random random(seed);
  render::ViewRange range;
  range.tiltMinDeg = 15, range.tiltMaxDeg = 45, range.fillMin = 0.5, range.fillMax = 0.85;
  for (int i = 0; i < count; ++i) {
    render::BoardShot shot;
    shot.pose = render::randomBoardPose(camera, page, range, random);
    // Shots 3, 7, 11 and so on have cards laid over four of the twelve markers, so the board is
    // seen only in part.
    if (i % 4 == 3) shot.cards = render::cardsOver(page, {1, 6, 8, 11});
    shot.effects.blurSigma = random.uniform(0.5, 1.1);
    shot.effects.noiseSigma = random.uniform(0.5, 3);
    shot.effects.noiseSeed = random.next();
    shot.supersample = 2;
    frames.push_back({"board_640x480_" + std::to_string(i), renderer.draw(shot)});
  }
}

// Takes the bytes over as they are, so the image must already have the frame's layout of three
// bytes per pixel without row padding.
render::Frame fromImage(const test::Image &image) {
  render::Frame frame(image.width, image.height);
  frame.pixels = image.bytes;
  return frame;
}

}  // namespace

// Four columns by three rows, given as id, centre x, centre y and side. Centres lie 70 apart,
// which leaves gaps of 30, and the grid is centred on the 297 x 210 page that addBoards uses. Each
// id equals its index.
const ostrel_board_marker answerBoard[answerBoardMarkers] = {
    {0, 43.5, 35.0, 40.0},   {1, 113.5, 35.0, 40.0},   {2, 183.5, 35.0, 40.0},
    {3, 253.5, 35.0, 40.0},  {4, 43.5, 105.0, 40.0},   {5, 113.5, 105.0, 40.0},
    {6, 183.5, 105.0, 40.0}, {7, 253.5, 105.0, 40.0},  {8, 43.5, 175.0, 40.0},
    {9, 113.5, 175.0, 40.0}, {10, 183.5, 175.0, 40.0}, {11, 253.5, 175.0, 40.0}};

std::vector<NamedFrame> answerFrames() {
  std::vector<NamedFrame> frames;
  addMarkers(frames, 640, 480, 24, 17);
  addMarkers(frames, 320, 240, 24, 18);
  addMarkers(frames, 317, 203, 8, 19);  // odd sizes: vector rows end in a partial block
  frames.push_back({"noise_grey", render::noiseFrame(320, 240, 5)});
  frames.push_back({"noise_colour", render::noiseFrame(320, 240, 6, 0, 255, true)});
  frames.push_back({"noise_low", render::noiseFrame(320, 240, 7, 100, 140)});
  frames.push_back({"uniform", render::uniformFrame(64, 48, grey(128))});
  // One pixel, one row and one column: sizes at which a pixel lacks neighbours in one or both
  // directions.
  frames.push_back({"tiny", render::noiseFrame(1, 1, 8)});
  frames.push_back({"thin_row", render::noiseFrame(97, 1, 9)});
  frames.push_back({"thin_column", render::noiseFrame(1, 77, 10)});
  frames.push_back(
      {"plain_square", render::plainSquareFrame(320, 240, 160, 120, 90, 20, grey(40), grey(220))});
  frames.push_back({"checkerboard", render::checkerboardFrame(320, 240, 16, grey(30), grey(220))});
  frames.push_back({"blobs", render::blobFrame(320, 240, 40, 11)});
  for (const auto &stress : stress::stressCases())
    frames.push_back({"stress_" + stress.name, fromImage(stress.make(320, 240))});
  addBoards(frames, 12, 20);
  return frames;
}

// The folder must exist already, since opening a stream does not create it.
void writeFrames(const std::vector<NamedFrame> &frames, const std::string &folder) {
  std::ofstream list(folder + "/frames.txt");
  for (const auto &[name, frame] : frames) {
    std::ofstream file(folder + "/" + name + ".ppm", std::ios::binary);
    // Exactly one newline follows the 255, because readPpm skips a single byte before the pixels.
    file << "P6\n" << frame.width << " " << frame.height << "\n255\n";
    file.write(reinterpret_cast<const char *>(frame.data()),
               static_cast<std::streamsize>(frame.pixels.size()));
    list << name << "\n";
    // Checked after every frame, so the error names the frame at which writing stopped; files
    // written before it stay in the folder.
    if (!file || !list) throw std::runtime_error("cannot write " + folder + "/" + name + ".ppm");
  }
}

namespace {

// Reads the form that writeFrames produces. A header with comment lines, which PPM otherwise
// allows, is rejected.
render::Frame readPpm(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  file >> magic >> width >> height >> maxValue;
  file.get();  // the one whitespace byte before the pixels
  // The size is checked before the frame is created, so zero or negative sides never reach its
  // constructor.
  if (!file || magic != "P6" || maxValue != 255 || width < 1 || height < 1)
    throw std::runtime_error("not an 8-bit binary PPM: " + path);
  render::Frame frame(width, height);
  file.read(reinterpret_cast<char *>(frame.data()),
            static_cast<std::streamsize>(frame.pixels.size()));
  // A read that comes up short sets the stream's fail state. Extra bytes after the pixels go
  // unnoticed.
  if (!file) throw std::runtime_error("truncated PPM: " + path);
  return frame;
}

}  // namespace

// Returns the frames in the order of frames.txt and skips blank lines. One unreadable picture
// throws and gives up the whole list, so the caller never gets part of it.
std::vector<NamedFrame> readFrames(const std::string &folder) {
  std::ifstream list(folder + "/frames.txt");
  if (!list) throw std::runtime_error("no frames.txt in " + folder);
  std::vector<NamedFrame> frames;
  for (std::string name; std::getline(list, name);)
    if (!name.empty()) frames.push_back({name, readPpm(folder + "/" + name + ".ppm")});
  return frames;
}

}  // namespace ostrel::web
