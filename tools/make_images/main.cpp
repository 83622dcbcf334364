// make_images: draws Kervio's toolbar strip and icons and writes them as Windows image files.
//
//   make_images <output folder>
//
// writes toolbar.bmp (one row of ten 16 x 15 images, 16 colours), kervio.ico (32 x 32) and
// kervio_small.ico (16 x 16). The build uses the committed outputs; run this tool again after
// changing a picture.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The 16 colours of the standard VGA palette, in palette order. Light grey (index 7) is the
// toolbar background: the toolbar control maps it to the system button face colour.
struct Colour {
  uint8_t r, g, b;
};
constexpr Colour kPalette[16] = {
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},     {128, 0, 128},
    {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},     {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

enum : uint8_t {
  Black = 0,
  DarkRed = 1,
  DarkGreen = 2,
  Olive = 3,
  Navy = 4,
  Purple = 5,
  Teal = 6,
  Grey = 7,
  DarkGrey = 8,
  Red = 9,
  Green = 10,
  Yellow = 11,
  Blue = 12,
  Magenta = 13,
  Cyan = 14,
  White = 15,
  Clear = 255,  // icons only: transparent
};

// A picture of palette indices; (0, 0) is the top-left pixel.
class Canvas {
 public:
  Canvas(int width, int height, uint8_t fill) : w_(width), h_(height), px_(size_t(width) * height, fill) {}
  int width() const { return w_; }
  int height() const { return h_; }
  uint8_t at(int x, int y) const { return px_[size_t(y) * w_ + x]; }

  void set(int x, int y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[size_t(y) * w_ + x] = c;
  }
  void rect(int x0, int y0, int x1, int y1, uint8_t c) {  // filled, inclusive corners
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) set(x, y, c);
  }
  void frame(int x0, int y0, int x1, int y1, uint8_t c) {
    for (int x = x0; x <= x1; ++x) set(x, y0, c), set(x, y1, c);
    for (int y = y0; y <= y1; ++y) set(x0, y, c), set(x1, y, c);
  }
  void line(int x0, int y0, int x1, int y1, uint8_t c) {  // Bresenham, both ends drawn
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      set(x0, y0, c);
      if (x0 == x1 && y0 == y1) break;
      int e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  }
  // Ellipse centred at (cx, cy) with radii rx, ry (fractional, so that even sizes centre well):
  // fills the inside with `fill` (unless Clear) and draws a one-pixel edge with `edge`.
  void ellipse(double cx, double cy, double rx, double ry, uint8_t edge, uint8_t fill) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        double nx = (x + 0.5 - cx) / rx, ny = (y + 0.5 - cy) / ry;
        double d = nx * nx + ny * ny;
        double ix = (x + 0.5 - cx) / (rx - 1.0), iy = (y + 0.5 - cy) / (ry - 1.0);
        double di = ix * ix + iy * iy;
        if (d <= 1.0 && di > 1.0) set(x, y, edge);
        else if (di <= 1.0 && fill != Clear) set(x, y, fill);
      }
  }
  // Pastes `src` at (ox, oy), skipping its Clear pixels.
  void paste(const Canvas& src, int ox, int oy) {
    for (int y = 0; y < src.h_; ++y)
      for (int x = 0; x < src.w_; ++x)
        if (src.at(x, y) != Clear) set(ox + x, oy + y, src.at(x, y));
  }

 private:
  int w_, h_;
  std::vector<uint8_t> px_;
};

// ---- the ten toolbar images, 16 x 15 each, on the Grey background ----

Canvas folderImage() {  // 0: Load Replay
  Canvas c(16, 15, Grey);
  c.rect(1, 3, 6, 4, Olive);
  c.rect(1, 4, 14, 12, Yellow);
  c.frame(1, 4, 14, 12, Olive);
  c.line(1, 3, 6, 3, Olive);
  c.line(7, 4, 7, 4, Olive);
  c.line(2, 7, 13, 7, Olive);
  return c;
}

Canvas plugImage() {  // 1: Connect to Server
  Canvas c(16, 15, Grey);
  c.rect(3, 5, 9, 10, DarkGrey);
  c.frame(3, 5, 9, 10, Black);
  c.rect(10, 6, 13, 6, Black);  // prongs
  c.rect(10, 9, 13, 9, Black);
  c.line(0, 8, 2, 8, Navy);  // cable
  c.line(0, 7, 2, 7, Navy);
  c.set(5, 7, Yellow), c.set(6, 8, Yellow), c.set(7, 7, Yellow);  // spark
  return c;
}

Canvas globeImage() {  // 2: Serverlist
  Canvas c(16, 15, Grey);
  c.ellipse(8, 7.5, 7, 7, Navy, Cyan);
  c.line(8, 1, 8, 13, Navy);
  c.line(2, 7, 14, 7, Navy);
  c.ellipse(8, 7.5, 3.5, 7, Navy, Clear);
  c.rect(3, 4, 5, 5, Green), c.rect(10, 9, 12, 10, Green);
  return c;
}

Canvas trackImage() {  // 3: not on the toolbar; a small track loop
  Canvas c(16, 15, Grey);
  c.ellipse(8, 7.5, 7, 5.5, Black, DarkGrey);
  c.ellipse(8, 7.5, 4, 2.5, Black, Green);
  c.rect(7, 10, 8, 12, White);
  return c;
}

Canvas chatImage() {  // 4: Chat Window
  Canvas c(16, 15, Grey);
  c.ellipse(8, 6, 7, 5, Black, White);
  c.line(4, 10, 2, 13, Black);
  c.line(2, 13, 7, 10, Black);
  c.line(4, 11, 5, 11, White);
  c.rect(5, 5, 5, 6, Black), c.rect(8, 5, 8, 6, Black), c.rect(11, 5, 11, 6, Black);
  return c;
}

Canvas standingsImage() {  // 5: Standings
  Canvas c(16, 15, Grey);
  c.rect(2, 1, 13, 13, White);
  c.frame(2, 1, 13, 13, Black);
  const uint8_t marks[4] = {Yellow, DarkGrey, Olive, DarkGrey};  // gold, silver, bronze, rest
  for (int i = 0; i < 4; ++i) {
    int y = 3 + 3 * i;
    c.rect(4, y, 5, y + 1, marks[i]);
    c.line(7, y, 11, y, Navy);
    c.line(7, y + 1, 10, y + 1, DarkGrey);
  }
  return c;
}

Canvas pauseImage() {  // 6: Pause
  Canvas c(16, 15, Grey);
  c.rect(4, 2, 6, 12, Navy);
  c.rect(9, 2, 11, 12, Navy);
  return c;
}

void triangle(Canvas& c, int x0, int yTop, int height, uint8_t colour) {  // pointing right
  int half = height / 2;
  for (int i = 0; i <= half; ++i) {
    c.line(x0, yTop + i, x0 + i, yTop + i, colour);
    c.line(x0, yTop + height - 1 - i, x0 + i, yTop + height - 1 - i, colour);
  }
}

Canvas playImage() {  // 7: Play
  Canvas c(16, 15, Grey);
  triangle(c, 4, 1, 13, DarkGreen);
  return c;
}

Canvas forwardImage() {  // 8: Forward
  Canvas c(16, 15, Grey);
  triangle(c, 1, 3, 9, DarkGreen);
  triangle(c, 7, 3, 9, DarkGreen);
  return c;
}

Canvas nextSessionImage() {  // 9: next Session
  Canvas c(16, 15, Grey);
  triangle(c, 2, 2, 11, DarkGreen);
  c.rect(10, 2, 12, 12, Navy);
  return c;
}

// ---- the program icon: a track loop with a car on it ----

Canvas iconImage(int size) {
  Canvas c(size, size, Clear);
  double s = size / 32.0;
  double cx = size / 2.0, cy = size / 2.0;
  c.ellipse(cx, cy, 15.5 * s, 12 * s, Black, DarkGrey);       // road
  c.ellipse(cx, cy, 10 * s, 6.5 * s, Black, DarkGreen);       // infield
  int lineX = int(cx) - 1;
  int top = int(cy + 6.5 * s), bottom = int(cy + 12 * s) - 1;
  for (int y = top; y <= bottom; ++y) {  // start line, chequered
    c.set(lineX, y, (y & 1) ? White : Black);
    c.set(lineX + 1, y, (y & 1) ? Black : White);
  }
  // A red car on the upper straight.
  int r = size >= 32 ? 3 : 2;
  int carX = int(cx + 4 * s), carY = int(cy - 9.2 * s);
  c.ellipse(carX, carY, r + 0.5, r + 0.5, DarkRed, Red);
  return c;
}

// ---- file writers ----

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF), put16(out, v >> 16);
}

// BITMAPINFOHEADER (40 bytes); for icons the height counts the colour rows and the mask rows.
void putInfoHeader(std::vector<uint8_t>& out, int width, int height, int bits, uint32_t imageBytes,
                   uint32_t coloursUsed) {
  put32(out, 40);
  put32(out, uint32_t(width));
  put32(out, uint32_t(height));
  put16(out, 1);
  put16(out, uint16_t(bits));
  put32(out, 0);  // BI_RGB
  put32(out, imageBytes);
  put32(out, 2835), put32(out, 2835);  // 72 dpi
  put32(out, coloursUsed), put32(out, 0);
}

void putPalette(std::vector<uint8_t>& out) {
  for (const Colour& c : kPalette) out.push_back(c.b), out.push_back(c.g), out.push_back(c.r), out.push_back(0);
}

// 4 bits per pixel rows, bottom-up, each padded to 4 bytes.
std::vector<uint8_t> pixelRows4(const Canvas& c, uint8_t clearAs) {
  std::vector<uint8_t> rows;
  int rowBytes = ((c.width() + 7) / 8) * 4;
  for (int y = c.height() - 1; y >= 0; --y) {
    std::vector<uint8_t> row(size_t(rowBytes), 0);
    for (int x = 0; x < c.width(); ++x) {
      uint8_t v = c.at(x, y) == Clear ? clearAs : c.at(x, y);
      row[size_t(x / 2)] |= uint8_t((x % 2 == 0) ? (v << 4) : v);
    }
    rows.insert(rows.end(), row.begin(), row.end());
  }
  return rows;
}

// 1 bit per pixel transparency mask (1 = transparent), bottom-up, rows padded to 4 bytes.
std::vector<uint8_t> maskRows(const Canvas& c) {
  std::vector<uint8_t> rows;
  int rowBytes = ((c.width() + 31) / 32) * 4;
  for (int y = c.height() - 1; y >= 0; --y) {
    std::vector<uint8_t> row(size_t(rowBytes), 0);
    for (int x = 0; x < c.width(); ++x)
      if (c.at(x, y) == Clear) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    rows.insert(rows.end(), row.begin(), row.end());
  }
  return rows;
}

std::vector<uint8_t> bmpFile(const Canvas& c) {
  std::vector<uint8_t> pixels = pixelRows4(c, Grey);
  std::vector<uint8_t> out;
  uint32_t offset = 14 + 40 + 16 * 4;
  out.push_back('B'), out.push_back('M');
  put32(out, offset + uint32_t(pixels.size()));
  put32(out, 0);
  put32(out, offset);
  putInfoHeader(out, c.width(), c.height(), 4, uint32_t(pixels.size()), 16);
  putPalette(out);
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

// A 16-colour icon file with one image.
std::vector<uint8_t> icoFile(const Canvas& c) {
  std::vector<uint8_t> pixels = pixelRows4(c, Black);  // transparent pixels are black under the mask
  std::vector<uint8_t> mask = maskRows(c);
  std::vector<uint8_t> image;
  putInfoHeader(image, c.width(), 2 * c.height(), 4, uint32_t(pixels.size() + mask.size()), 16);
  putPalette(image);
  image.insert(image.end(), pixels.begin(), pixels.end());
  image.insert(image.end(), mask.begin(), mask.end());

  std::vector<uint8_t> out;
  put16(out, 0), put16(out, 1), put16(out, 1);  // reserved, type icon, one image
  out.push_back(uint8_t(c.width())), out.push_back(uint8_t(c.height()));
  out.push_back(16), out.push_back(0);  // colours, reserved
  put16(out, 1), put16(out, 4);         // planes, bits per pixel
  put32(out, uint32_t(image.size()));
  put32(out, 6 + 16);
  out.insert(out.end(), image.begin(), image.end());
  return out;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_images <output folder>\n");
    return 2;
  }
  std::string dir = argv[1];

  Canvas strip(160, 15, Grey);
  const Canvas images[10] = {folderImage(), plugImage(),      globeImage(), trackImage(),   chatImage(),
                             standingsImage(), pauseImage(), playImage(),  forwardImage(), nextSessionImage()};
  for (int i = 0; i < 10; ++i) strip.paste(images[i], 16 * i, 0);

  bool ok = writeFile(dir + "/toolbar.bmp", bmpFile(strip)) && writeFile(dir + "/kervio.ico", icoFile(iconImage(32))) &&
            writeFile(dir + "/kervio_small.ico", icoFile(iconImage(16)));
  if (!ok) {
    std::fprintf(stderr, "make_images: could not write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
