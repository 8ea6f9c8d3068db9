# Draws the built-in pictures of the panels and dialogs (support tips, the
# shortcut sheet, the account popup and login form): our own simple shapes.
# Run from this folder: python3 make_panel_images.py
import struct, zlib, math

# ---- canvas ---------------------------------------------------------------
class Canvas:
    def __init__(self, w, h, bg=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(bg) for _ in range(w * h)]
    def put(self, x, y, c):
        x, y = int(x), int(y)
        if 0 <= x < self.w and 0 <= y < self.h:
            a = c[3] / 255 if len(c) > 3 else 1
            p = self.px[y * self.w + x]
            if a >= 1 or p[3] == 0:
                self.px[y * self.w + x] = list(c[:3]) + [c[3] if len(c) > 3 else 255]
            else:
                self.px[y * self.w + x] = [int(p[i] * (1 - a) + c[i] * a) for i in range(3)] + [255]
    def rect(self, x0, y0, x1, y1, c):
        for y in range(int(y0), int(y1)):
            for x in range(int(x0), int(x1)): self.put(x, y, c)
    def round_rect(self, x0, y0, x1, y1, r, c):
        for y in range(int(y0), int(y1)):
            for x in range(int(x0), int(x1)):
                cx = min(max(x, x0 + r), x1 - 1 - r); cy = min(max(y, y0 + r), y1 - 1 - r)
                if math.hypot(x - cx, y - cy) <= r: self.put(x, y, c)
    def line(self, x0, y0, x1, y1, c, t=1.0):
        n = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(n + 1):
            x = x0 + (x1 - x0) * i / n; y = y0 + (y1 - y0) * i / n
            self.disc(x, y, t / 2, c)
    def disc(self, cx, cy, r, c):
        for y in range(int(cy - r - 1), int(cy + r + 2)):
            for x in range(int(cx - r - 1), int(cx + r + 2)):
                if math.hypot(x - cx, y - cy) <= r + 0.2: self.put(x, y, c)
    def ring(self, cx, cy, r, t, c, a0=0, a1=360):
        for y in range(int(cy - r - 2), int(cy + r + 3)):
            for x in range(int(cx - r - 2), int(cx + r + 3)):
                d = math.hypot(x - cx, y - cy)
                ang = math.degrees(math.atan2(-(y - cy), x - cx)) % 360
                if abs(d - r) <= t / 2 and a0 <= ang <= a1: self.put(x, y, c)
    def poly(self, pts, c):
        ys = [p[1] for p in pts]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            xs = []
            for i in range(len(pts)):
                (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % len(pts)]
                if (ya <= y + 0.5 < yb) or (yb <= y + 0.5 < ya):
                    xs.append(xa + (y + 0.5 - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                for x in range(int(round(xs[i])), int(round(xs[i + 1]))): self.put(x, y, c)
    def png(self, path):
        rows = b''.join(b'\x00' + bytes(v for p in self.px[y * self.w:(y + 1) * self.w] for v in p) for y in range(self.h))
        def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
        open(path, 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 6, 0, 0, 0)) +
                               chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))

# ---- a 5 x 7 font for key captions -----------------------------------------
FONT = {
 'A': ['01110', '10001', '10001', '11111', '10001', '10001', '10001'],
 'C': ['01111', '10000', '10000', '10000', '10000', '10000', '01111'],
 'D': ['11110', '10001', '10001', '10001', '10001', '10001', '11110'],
 'E': ['11111', '10000', '10000', '11110', '10000', '10000', '11111'],
 'F': ['11111', '10000', '10000', '11110', '10000', '10000', '10000'],
 'H': ['10001', '10001', '10001', '11111', '10001', '10001', '10001'],
 'I': ['11111', '00100', '00100', '00100', '00100', '00100', '11111'],
 'L': ['10000', '10000', '10000', '10000', '10000', '10000', '11111'],
 'M': ['10001', '11011', '10101', '10101', '10001', '10001', '10001'],
 'N': ['10001', '11001', '10101', '10011', '10001', '10001', '10001'],
 'O': ['01110', '10001', '10001', '10001', '10001', '10001', '01110'],
 'P': ['11110', '10001', '10001', '11110', '10000', '10000', '10000'],
 'Q': ['01110', '10001', '10001', '10001', '10101', '10010', '01101'],
 'R': ['11110', '10001', '10001', '11110', '10100', '10010', '10001'],
 'S': ['01111', '10000', '10000', '01110', '00001', '00001', '11110'],
 'T': ['11111', '00100', '00100', '00100', '00100', '00100', '00100'],
 'V': ['10001', '10001', '10001', '10001', '10001', '01010', '00100'],
 'Y': ['10001', '10001', '01010', '00100', '00100', '00100', '00100'],
 'Z': ['11111', '00001', '00010', '00100', '01000', '10000', '11111'],
 '+': ['00000', '00100', '00100', '11111', '00100', '00100', '00000'],
 '-': ['00000', '00000', '00000', '11111', '00000', '00000', '00000'],
 '>': ['00000', '00100', '00010', '11111', '00010', '00100', '00000'],
 '<': ['00000', '00100', '01000', '11111', '01000', '00100', '00000'],
 '^': ['00100', '01110', '10101', '00100', '00100', '00100', '00100'],
 'v': ['00100', '00100', '00100', '00100', '10101', '01110', '00100'],
}
WHITE = (255, 255, 255, 255)
def caption_width(text, s=1): return len(text) * 6 * s - s
def caption(cv, x, y, text, c=WHITE, s=1):
    for i, ch in enumerate(text):
        for r, row in enumerate(FONT[ch]):
            for k, bit in enumerate(row):
                if bit == '1': cv.rect(x + (i * 6 + k) * s, y + r * s, x + (i * 6 + k + 1) * s, y + (r + 1) * s, c)

# ---- shortcut pictures (132 x 72) ------------------------------------------
BLUE = (100, 152, 192, 255); DARK = (83, 83, 83, 255); MOUSE = (100, 100, 100, 255); ORANGE = (255, 162, 0, 255)
MODIFIERS = {'CTRL', 'ALT', 'SHIFT'}
def key_width(text): return max(26, caption_width(text, 2) + 12) if len(text) == 1 else caption_width(text) + 12
def key(cv, x, cy, text):
    w = key_width(text)
    cv.round_rect(x, cy - 13, x + w, cy + 13, 4, BLUE if text in MODIFIERS else DARK)
    if len(text) == 1: caption(cv, x + (w - caption_width(text, 2)) // 2, cy - 7, text, s=2)
    else: caption(cv, x + (w - caption_width(text)) // 2, cy - 3, text)
    return w
def mouse_width(): return 30
def mouse(cv, x, cy, part=None, drag=False, roll=None):
    # an outline mouse 22 x 34 with the pressed part filled orange
    x0, y0, x1, y1 = x + 4, cy - 17, x + 26, cy + 17
    mx = (x0 + x1) / 2
    if part == 'left': cv.poly([(x0 + 2, y0 + 4), (mx, y0 + 1), (mx, y0 + 13), (x0 + 1, y0 + 13)], ORANGE)
    if part == 'right': cv.poly([(mx, y0 + 1), (x1 - 2, y0 + 4), (x1 - 1, y0 + 13), (mx, y0 + 13)], ORANGE)
    for t in range(2):
        cv.ring(mx, y0 + 10, 10 - t * 0.5, 1.6, MOUSE, 0, 180)
    cv.line(x0 + 0.5, y0 + 10, x0 + 0.5, y1 - 8, MOUSE, 1.6); cv.line(x1 - 0.5, y0 + 10, x1 - 0.5, y1 - 8, MOUSE, 1.6)
    cv.ring(mx, y1 - 8, 10.5, 1.6, MOUSE, 180, 360)
    cv.line(x0, y0 + 13, x1, y0 + 13, MOUSE, 1.4); cv.line(mx, y0, mx, y0 + 13, MOUSE, 1.4)
    cv.round_rect(mx - 2.5, y0 + 4, mx + 3.5, y0 + 11, 2, ORANGE if part == 'wheel' else MOUSE)
    if roll == 'up':
        for r in (3, 6): cv.ring(mx, y0 + 1, r, 1.4, ORANGE, 40, 140)
    if roll == 'down':
        for r in (3, 6): cv.ring(mx, y1 + 1 - 20, r, 1.4, ORANGE, 220, 320)
    if drag:
        cx = mx
        for dx, dy in ((0, -1), (0, 1), (-1, 0), (1, 0)):
            tx, ty = cx + dx * 16, cy + dy * 23
            if dy: cv.poly([(tx - 4, ty - 3 * dy), (tx + 4, ty - 3 * dy), (tx, ty + 2 * dy)], ORANGE)
            else: cv.poly([(tx - 3 * dx, ty - 4), (tx - 3 * dx, ty + 4), (tx + 2 * dx, ty)], ORANGE)
    return 30
def slash(cv, x, cy):
    cv.line(x + 9, cy - 10, x + 3, cy + 10, DARK, 1.6); return 12
def picture(path, parts):
    cv = Canvas(132, 72)
    widths = []
    for p in parts:
        if p[0] == 'key': widths.append(key_width(p[1]))
        elif p[0] == 'mouse': widths.append(30 + (10 if p[2] else 0))
        elif p[0] == 'slash': widths.append(12)
        elif p[0] == 'plus': widths.append(10)
    total = sum(widths) + 3 * (len(parts) - 1)
    x = (132 - total) // 2; cy = 36
    for p, w in zip(parts, widths):
        if p[0] == 'key': key(cv, x, cy, p[1])
        elif p[0] == 'mouse': mouse(cv, x + (5 if p[2] else 0), cy, p[1], p[2], p[3] if len(p) > 3 else None)
        elif p[0] == 'slash': slash(cv, x, cy)
        elif p[0] == 'plus': caption(cv, x, cy - 3, '+', DARK)
        x += w + 3
    cv.png(path)
def keys(*names):
    out = []
    for i, n in enumerate(names):
        if i: out.append(('plus',))
        out.append(('key', n))
    return out
R = 'tools/references/'
picture(R + 'img_zoom_in.png', [('mouse', 'wheel', False, 'up'), ('slash',)] + keys('CTRL', '+'))
picture(R + 'img_zoom_out.png', [('mouse', 'wheel', False, 'down'), ('slash',)] + keys('CTRL', '-'))
picture(R + 'img_rotate_view.png', [('mouse', 'right', True)])
picture(R + 'img_pan_view.png', [('mouse', 'wheel', True)])
picture(R + 'img_pan_view_02.png', [('key', 'SHIFT'), ('plus',), ('mouse', 'left', True)])
picture(R + 'img_mvoe_h.png', [('mouse', 'left', True)])
for name, k in (('img_new', 'N'), ('img_open', 'O'), ('img_save', 'S'), ('img_quit', 'Q'), ('img_auto_position', 'P'),
                ('img_copy', 'C'), ('img_paste', 'V'), ('img_undo', 'Z'), ('img_redo', 'Y')):
    picture(R + name + '.png', keys('CTRL', k))
picture(R + 'img_land.png', keys('ALT', 'L'))
picture(R + 'img_slider_value_up.png', [('key', '>'), ('slash',), ('key', '^')])
picture(R + 'img_slider_value_down.png', [('key', '<'), ('slash',), ('key', 'v')])
picture(R + 'img_slider_value_min.png', [('key', 'HOME')])
picture(R + 'img_slider_value_max.png', [('key', 'END')])
picture(R + 'img_delete.png', [('key', 'DEL')])

# ---- account popup and login form ------------------------------------------
cv = Canvas(267, 125)
cv.round_rect(0, 0, 267, 125, 6, (205, 205, 205, 255)); cv.round_rect(1, 1, 266, 124, 5, (255, 255, 255, 255))
cv.png(R + 'user-menu-bg.png')
cv = Canvas(64, 64)
cv.disc(31.5, 31.5, 31.5, (150, 160, 170, 255)); cv.disc(31.5, 23, 11, (240, 240, 240, 255))
for y in range(64):
    for x in range(64):
        if math.hypot(x - 31.5, y - 31.5) <= 31 and math.hypot(x - 31.5, y - 62) < 24: cv.put(x, y, (240, 240, 240, 255))
cv.png(R + 'thumbnail-guest-large.png')
cv = Canvas(111, 92)
cv.poly([(55, 6), (95, 28), (95, 64), (55, 86), (15, 64), (15, 28)], BLUE)
cv.poly([(55, 22), (80, 36), (80, 56), (55, 70), (30, 56), (30, 36)], (255, 255, 255, 255))
cv.poly([(55, 34), (68, 41), (68, 51), (55, 58), (42, 51), (42, 41)], DARK)
cv.png(R + 'ic-pelvane-zerin-logo.png')
cv = Canvas(232, 24); cv.round_rect(0, 0, 232, 24, 4, BLUE); cv.png(R + 'btn-login.png')
cv = Canvas(232, 24); cv.round_rect(0, 0, 232, 24, 4, (150, 150, 150, 255)); cv.png(R + 'btn-register.png')
cv = Canvas(235, 40)
cv.poly([(12, 0), (20, 8), (4, 8)], (255, 240, 240, 255))
cv.round_rect(0, 8, 235, 40, 3, (224, 80, 80, 255)); cv.round_rect(1, 9, 234, 39, 2, (255, 240, 240, 255))
cv.png(R + 'ic-warning-message-box.png')

# ---- animated GIFs of the support tips (150 x 150, looping) -----------------
def lzw(indices, min_size):
    clear, eoi = 1 << min_size, (1 << min_size) + 1
    out, acc, nbits = bytearray(), 0, 0
    state = {'w': min_size + 1, 'rc': eoi + 1}
    def emit(code):
        nonlocal acc, nbits
        acc |= code << nbits; nbits += state['w']
        while nbits >= 8: out.append(acc & 255); acc >>= 8; nbits -= 8
        if state['rc'] >= (1 << state['w']) and state['w'] < 12: state['w'] += 1
    table = {}
    emit(clear)
    cur = indices[0]
    for px in indices[1:]:
        k = (cur, px)
        if k in table: cur = table[k]; continue
        emit(cur); cur = px
        if state['rc'] >= 4095:
            emit(clear); table = {}; state['w'] = min_size + 1; state['rc'] = eoi + 1
        else:
            table[k] = state['rc']; state['rc'] += 1
    emit(cur); emit(eoi)
    if nbits: out.append(acc & 255)
    return bytes(out)
PALETTE = [(255, 255, 255), (83, 83, 83), (100, 152, 192), (190, 190, 190), (255, 162, 0), (150, 200, 230),
           (230, 230, 230), (120, 120, 120)] + [(0, 0, 0)] * 8
def gif(path, frames, delay_cs=25):
    w, h = 150, 150
    data = b'GIF89a' + struct.pack('<HHBBB', w, h, 0x80 | 0x70 | 3, 0, 0) + b''.join(bytes(c) for c in PALETTE)
    data += b'\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00'
    for f in frames:
        data += b'\x21\xf9\x04\x00' + struct.pack('<H', delay_cs) + b'\x00\x00'
        data += b'\x2c' + struct.pack('<HHHHB', 0, 0, w, h, 0) + b'\x04'
        block = lzw(f, 4)
        for i in range(0, len(block), 255): data += bytes([len(block[i:i + 255])]) + block[i:i + 255]
        data += b'\x00'
    open(path, 'wb').write(data + b'\x3b')
class Frame:
    def __init__(self): self.p = [0] * (150 * 150)
    def put(self, x, y, c):
        x, y = int(x), int(y)
        if 0 <= x < 150 and 0 <= y < 150: self.p[y * 150 + x] = c
    def rect(self, x0, y0, x1, y1, c):
        for y in range(int(y0), int(y1)):
            for x in range(int(x0), int(x1)): self.put(x, y, c)
    def line(self, x0, y0, x1, y1, c, t=2):
        n = int(max(abs(x1 - x0), abs(y1 - y0))) * 2 + 1
        for i in range(n + 1):
            x = x0 + (x1 - x0) * i / n; y = y0 + (y1 - y0) * i / n
            for dy in range(-(t // 2), t - t // 2):
                for dx in range(-(t // 2), t - t // 2): self.put(x + dx, y + dy, c)
    def disc(self, cx, cy, r, c):
        for y in range(int(cy - r), int(cy + r) + 2):
            for x in range(int(cx - r), int(cx + r) + 2):
                if math.hypot(x - cx, y - cy) <= r: self.put(x, y, c)
def scene():
    f = Frame()
    f.rect(15, 128, 135, 136, 3)          # the platform
    f.rect(35, 40, 115, 70, 2)            # the model over it
    f.rect(35, 40, 115, 43, 5)
    return f
def standard(step):
    f = scene()
    xs = [45, 65, 85, 105]
    for i, x in enumerate(xs):
        if step > i * 2: f.disc(x, 72, 3, 4)                    # the mark
        if step > i * 2 + 1 or step >= 10: f.line(x, 72, x, 128, 1, 2)
    if step >= 10:
        f.rect(58, 12, 92, 26, 2)                                # the Generate button
    return f.p
def cone(step):
    f = scene()
    for i, x in enumerate((50, 75, 100)):
        if step > i * 3:
            for y in range(72, 128):
                r = 1 + (y - 72) * 6 / 56
                f.line(x - r, y, x + r, y, 7, 1)
        if step > i * 3 + 1: f.disc(x, 72, 3, 4)
    return f.p
def tree(step):
    f = scene()
    trunk_h = min(step, 4) * 12
    f.line(75, 128, 75, 128 - trunk_h, 1, 3)
    for i, x in enumerate((45, 75, 105)):
        if step > 4 + i * 2:
            f.line(75, 80, x, 71, 1, 2); f.disc(x, 71, 2, 4)
    return f.p
def contact(step):
    f = scene()
    for x in (50, 100): f.line(x, 72, x, 128, 3, 2)
    r = 2 + (step if step < 6 else 12 - step)
    f.line(75, 72 + r, 75, 128, 5, 2); f.disc(75, 72, r, 5)
    f.rect(40, 142, 110, 144, 3); f.disc(40 + step * 70 / 12, 143, 3, 2)   # the size slider
    return f.p
G = 'gif/references/'
gif(G + 'standard_support_tooltip.gif', [standard(i) for i in range(12)])
gif(G + 'cone_support_tooltip.gif', [cone(i) for i in range(12)])
gif(G + 'tree_support_tooltip.gif', [tree(i) for i in range(12)])
gif(G + 'contact_support_tooltip.gif', [contact(i) for i in range(12)])
