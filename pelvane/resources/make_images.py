# Draws the built-in images of the program (our own simple shapes); run from
# this folder to regenerate them: python3 make_images.py
import struct, zlib, math, sys
def png(path, w, h, fn):
    rows = b''
    for y in range(h):
        rows += b'\x00' + b''.join(bytes(fn(x, y, w, h)) for x in range(w))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(data)
def solid(c): return lambda x, y, w, h: c
def rounded(c, r=4, border=None):
    def f(x, y, w, h):
        cx = min(max(x, r), w - 1 - r); cy = min(max(y, r), h - 1 - r)
        d = math.hypot(x - cx, y - cy)
        if d > r: return (0, 0, 0, 0)
        if border and (d > r - 1.2 or x == 0 or y == 0 or x == w - 1 or y == h - 1): return border
        return c
    return f
def disc(c, ring=None, mark=None):
    def f(x, y, w, h):
        d = math.hypot(x - (w - 1) / 2, y - (h - 1) / 2); r = min(w, h) / 2 - 0.5
        if d > r: return (0, 0, 0, 0)
        if mark and mark(x, y, w, h): return (255, 255, 255, 255)
        if ring and d > r - 2: return ring
        return c
    return f
def bang(x, y, w, h):  # an exclamation mark
    cx = (w - 1) / 2
    return abs(x - cx) <= w * 0.06 and (h * 0.22 <= y <= h * 0.6 or h * 0.7 <= y <= h * 0.78)
def ibar(x, y, w, h):
    cx = (w - 1) / 2
    return abs(x - cx) <= w * 0.06 and (h * 0.22 <= y <= h * 0.3 or h * 0.4 <= y <= h * 0.78)
def tri(c):
    def f(x, y, w, h):
        t = y / (h - 1); half = t * (w - 1) / 2
        if abs(x - (w - 1) / 2) > half: return (0, 0, 0, 0)
        if bang(x, y, w, h): return (255, 255, 255, 255)
        return c
    return f
def person(x, y, w, h):
    head = math.hypot(x - w / 2, y - h * 0.36) < w * 0.18
    body = math.hypot(x - w / 2, y - h * 0.95) < w * 0.36
    ring = math.hypot(x - (w - 1) / 2, y - (h - 1) / 2) <= w / 2 - 0.5
    if not ring: return (0, 0, 0, 0)
    return (240, 240, 240, 255) if head or body else (150, 160, 170, 255)
def chevron(c, up):
    def f(x, y, w, h):
        cx, cy = w / 2, h / 2
        yy = (y - cy) if up else (cy - y)
        return c if abs(abs(x - cx) * 0.5 + yy) < 1.0 and abs(x - cx) < 6 else (0, 0, 0, 0)
    return f
def printer(body):
    def f(x, y, w, h):
        if w * 0.2 <= x <= w * 0.8 and h * 0.15 <= y <= h * 0.85:
            if h * 0.55 <= y <= h * 0.62: return (90, 90, 90, 255)
            return body
        return (0, 0, 0, 0)
    return f
def splash(x, y, w, h):
    t = y / h
    c = (int(83 - 30 * t), int(83 - 20 * t), int(100 - 10 * t), 255)
    d = math.hypot(x - w / 2, y - h * 0.45)
    if d < h * 0.22 and d > h * 0.16: return (100, 152, 192, 255)
    if abs(x - w / 2) < h * 0.03 and abs(y - h * 0.45) < h * 0.12: return (100, 152, 192, 255)
    return c
R = 'tools/references/'
png(R + 'ic_info.png', 32, 32, disc((100, 152, 192, 255), mark=ibar))
png(R + 'ic-info.png', 32, 32, disc((100, 152, 192, 255), mark=ibar))
png(R + 'ic-warning.png', 32, 32, tri((230, 160, 40, 255)))
png(R + '-eg-ic_warning.png', 28, 28, tri((199, 59, 59, 255)))
png(R + 'btn-primary.png', 24, 24, rounded((100, 152, 192, 255)))
png(R + 'btn-secondary.png', 24, 24, rounded((255, 255, 255, 255), border=(100, 152, 192, 255)))
png(R + 'btn-normal-hover.png', 24, 24, rounded((125, 175, 212, 255)))
png(R + 'btn-normal-pressed.png', 24, 24, rounded((70, 118, 156, 255)))
png(R + 'btn-normal-disable.png', 24, 24, rounded((190, 190, 190, 255)))
png(R + 'ic-track.png', 40, 4, solid((195, 195, 195, 255)))
png(R + 'ic-track-fill.png', 40, 4, solid((100, 152, 192, 255)))
png(R + 'btn-indicator.png', 16, 16, disc((255, 255, 255, 255), ring=(100, 152, 192, 255)))
png(R + 'thumbnail-guest-small.png', 28, 28, person)
png(R + 'btn-user-info.png', 16, 16, chevron((255, 255, 255, 255), True))
png(R + 'btn-user-info-pressed.png', 16, 16, chevron((100, 152, 192, 255), True))
png(R + 'sideInfo_open_normal.png', 32, 24, chevron((120, 120, 120, 255), False))
png(R + 'sideInfo_open_hover.png', 32, 24, chevron((100, 152, 192, 255), False))
png(R + 'sideInfo_close_normal.png', 32, 24, chevron((120, 120, 120, 255), True))
png(R + 'sideInfo_close_hover.png', 32, 24, chevron((100, 152, 192, 255), True))
png(R + 'img_tank_tu.png', 32, 24, rounded((120, 170, 210, 255), r=3, border=(80, 80, 80, 255)))
png(R + 'ic-pelvane-zerin-icon.png', 64, 64, disc((100, 152, 192, 255), ring=(255, 255, 255, 255)))
png(R + 'ic-ravik-ov-ix-icon.png', 64, 64, disc((83, 83, 83, 255), ring=(100, 152, 192, 255)))
png('splash/jov-icon.png', 480, 300, splash)
colours = {'zerin-1-0': (120, 120, 130, 255), 'zerin-1-0-a': (130, 120, 120, 255), 'arvo-150-v-r': (90, 110, 140, 255),
           'zerin-ultrafine': (140, 140, 150, 255), 'arvo-120-v-r': (100, 120, 150, 255), 'arvo-100-v-r': (110, 130, 160, 255),
           'brisa-100-v-r': (150, 130, 110, 255)}
for k, c in colours.items():
    png('printer/references/ic-thumbnail-%s.png' % k, 64, 64, printer(c))
# The printer connection and Wi-Fi setup dialogs.
def cross(c, bg=None):
    def f(x, y, w, h):
        cx, cy = (w - 1) / 2, (h - 1) / 2
        if abs(x - cx) < w * 0.3 and abs(y - cy) < h * 0.3 and (abs((x - cx) - (y - cy)) < 1.2 or abs((x - cx) + (y - cy)) < 1.2): return c
        return bg or (0, 0, 0, 0)
    return f
def wifi_mark(x, y, w, h):  # three arcs over a dot, centred low
    cx, cy = (w - 1) / 2, h * 0.72
    d = math.hypot(x - cx, y - cy)
    if d < w * 0.07: return True
    if y > cy - 1: return False
    if abs(x - cx) > (cy - y) * 1.1 + 1: return False
    return any(abs(d - r * w) < w * 0.045 for r in (0.2, 0.32, 0.44))
def usb_mark(x, y, w, h):  # a stem with a fork and a plug
    cx = (w - 1) / 2
    if abs(x - cx) < w * 0.05 and h * 0.18 <= y <= h * 0.8: return True
    if h * 0.72 <= y <= h * 0.84 and abs(x - cx) < w * 0.1: return True
    for side in (-1, 1):
        fx = cx + side * w * 0.18
        if abs(x - fx) < w * 0.05 and h * 0.3 <= y <= h * 0.48: return True
        if h * 0.48 <= y <= h * 0.58 and abs((x - cx) - side * (0.58 * h - y) * 0.9) < w * 0.06: return True
    return abs(y - h * 0.18) < h * 0.08 and abs(x - cx) < w * 0.14
def marked(c, mark, fg=(255, 255, 255, 255)):
    def f(x, y, w, h):
        d = math.hypot(x - (w - 1) / 2, y - (h - 1) / 2)
        if d > min(w, h) / 2 - 0.5: return (0, 0, 0, 0)
        return fg if mark(x, y, w, h) else c
    return f
def plain(mark, c):
    return lambda x, y, w, h: c if mark(x, y, w, h) else (0, 0, 0, 0)
def eye(c, closed):
    def f(x, y, w, h):
        cx, cy = (w - 1) / 2, (h - 1) / 2
        u, v = (x - cx) / (w * 0.42), (y - cy) / (h * 0.26)
        lid = abs(u * u + v * v - 1) < 0.18 and abs(u) <= 1
        pupil = math.hypot(x - cx, y - cy) < w * 0.12
        slash = closed and abs((x - cx) + (y - cy)) < 1.1 and abs(x - cx) < w * 0.38
        return c if lid or pupil or slash else (0, 0, 0, 0)
    return f
def card(fill, border):
    def f(x, y, w, h):
        if x == 0 or y == 0 or x == w - 1 or y == h - 1: return border
        return fill
    return f
def vprinter(x, y, w, h):  # a printer drawn as a dashed outline
    inside = w * 0.25 <= x <= w * 0.75 and h * 0.1 <= y <= h * 0.9
    edge = inside and (x < w * 0.25 + 2 or x > w * 0.75 - 2 or y < h * 0.1 + 2 or y > h * 0.9 - 2)
    if edge and (x + y) % 6 < 4: return (100, 152, 192, 255)
    if inside and h * 0.55 <= y <= h * 0.6: return (150, 150, 150, 255)
    return (0, 0, 0, 0)
blue, hover, pressed, grey = (100, 152, 192, 255), (125, 175, 212, 255), (70, 118, 156, 255), (190, 190, 190, 255)
png(R + 'btn-close-window-normal.png', 20, 20, cross((255, 255, 255, 255)))
png(R + 'ic-my-printer-card.png', 86, 104, card((243, 246, 249, 255), (198, 198, 198, 255)))
png(R + 'ic-no-connected-printer-card.png', 120, 60, card((246, 246, 246, 255), (220, 220, 220, 255)))
png(R + 'ic-virtual-printer.png', 59, 50, vprinter)
png(R + 'btn-secondary-normal.png', 24, 24, rounded(blue))
for name, c in (('', blue), ('-hover', hover), ('-pressed', pressed), ('-disable', grey)):
    png(R + 'btn-change-printer%s.png' % name, 40, 40, marked(c, wifi_mark))
for name, c in (('normal', blue), ('hover', hover), ('pressed', pressed), ('disable', grey)):
    png(R + 'btn-usb-%s.png' % name, 24, 24, marked(c, usb_mark))
for name, c in (('normal', blue), ('hover', hover), ('disable', grey)):
    png(R + 'btn-wifi-%s.png' % name, 24, 24, marked(c, wifi_mark))
png(R + 'ic_printer_status_wifi.png', 18, 18, plain(wifi_mark, blue))
png(R + 'ic_printer_status_usb.png', 18, 18, plain(usb_mark, blue))
png(R + 'btn-dropdown.png', 12, 8, chevron((84, 84, 84, 255), True))
png(R + 'btn_dropdown_disable.png', 12, 8, chevron(grey, True))
png(R + 'btn_viewlist.png', 12, 8, chevron((150, 150, 150, 255), True))
png(R + 'btn-eye-normal.png', 24, 24, eye((150, 150, 150, 255), False))
png(R + 'btn-eye-close-normal.png', 24, 24, eye((150, 150, 150, 255), True))
# The printer settings menu: calibration-file buttons and the check box.
def plus_mark(x, y, w, h):
    cx, cy = (w - 1) / 2, (h - 1) / 2
    return (abs(x - cx) < w * 0.06 and abs(y - cy) < h * 0.28) or (abs(y - cy) < h * 0.06 and abs(x - cx) < w * 0.28)
def minus_mark(x, y, w, h):
    cx, cy = (w - 1) / 2, (h - 1) / 2
    return abs(y - cy) < h * 0.06 and abs(x - cx) < w * 0.28
def segment_distance(x, y, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))
def tick_mark(x, y, w, h):  # a tick: a short stroke down to the right, a long one up to the right
    low = (w * 0.4, h * 0.68)
    return min(segment_distance(x, y, (w * 0.2, h * 0.46), low),
               segment_distance(x, y, low, (w * 0.78, h * 0.26))) < w * 0.085
def box(border, fill, tick):
    def f(x, y, w, h):
        if x == 0 or y == 0 or x == w - 1 or y == h - 1: return border
        if tick and tick_mark(x, y, w, h): return (255, 255, 255, 255)
        return fill
    return f
png(R + 'btn-import-dcf.png', 24, 24, marked(blue, plus_mark))
png(R + 'btn-remove-dcf.png', 24, 24, marked(blue, minus_mark))
png(R + 'btn-remove-dcf-disable.png', 24, 24, marked(grey, minus_mark))
png(R + 'checkbox-checked.png', 16, 16, box(blue, blue, True))
png(R + 'checkbox-unchecked.png', 16, 16, box(blue, (255, 255, 255, 255), False))
png(R + 'checkbox-disable.png', 16, 16, box(grey, (235, 235, 235, 255), False))
png(R + 'checkbox-checked-disable.png', 16, 16, box(grey, grey, True))
# The light-strength tuning scale, its filled groove and the handle.
def ticks(minor):
    def f(x, y, w, h):
        tick = (153, 153, 153, 255)
        if x % 100 < 2 and x <= 401: return tick
        if minor and x % 20 == 0 and y >= 2: return tick
        return (0, 0, 0, 0)
    return f
png(R + 'light-strength-scale.png', 402, 8, ticks(True))
png(R + 'light-strength-scale-zerin-1-a.png', 402, 8, ticks(False))
png(R + 'ic-scale-fill.png', 400, 4, solid((100, 152, 192, 255)))
png(R + 'dragger.png', 16, 16, disc((255, 255, 255, 255), ring=(100, 152, 192, 255)))
def checkbox(checked):
    def f(x, y, w, h):
        edge = x == 0 or y == 0 or x == w - 1 or y == h - 1
        if not checked: return (150, 150, 150, 255) if edge else (255, 255, 255, 255)
        # a white tick on the blue box
        tick = (3 <= x <= 5 and abs(y - (x + 4)) <= 1) or (5 <= x <= 10 and abs(y - (14 - x)) <= 1)
        return (255, 255, 255, 255) if tick else blue
    return f
png(R + 'check-box-checked.png', 14, 14, checkbox(True))
png(R + 'check-box-uncheck.png', 14, 14, checkbox(False))
# The side bar's tank pictures: a tray with a coloured film floor.
def tank(film):
    def f(x, y, w, h):
        wall = (110, 110, 110, 255)
        if y < h * 0.25: return (0, 0, 0, 0)
        if x <= 1 or x >= w - 2 or y >= h - 2: return wall
        if y >= h - 6: return film
        return (220, 228, 236, 255)
    return f
png(R + 'img_tank_tz.png', 32, 24, tank((100, 152, 192, 255)))
png(R + 'img_tank_tf.png', 32, 24, tank((230, 170, 60, 255)))
# The support page: the four tool buttons (an emblem in the left 50 px, the
# text is drawn over the rest), the tool-tip buttons, the back button and
# the disabled slider handle and check box.
def tool_bar(fill, emblem):
    def f(x, y, w, h):
        if x < 50 and emblem(x - 25, y - h / 2): return (255, 255, 255, 255)
        if y == h - 1: return (60, 60, 60, 255)
        return fill
    return f
def standard_emblem(u, v):  # three columns under a slab
    if -12 <= u <= 12 and -12 <= v <= -8: return True
    return -8 < v <= 12 and any(abs(u - c) <= 1 for c in (-8, 0, 8))
def cone_emblem(u, v):  # a cone standing on its point's opposite
    return -12 <= v <= 12 and abs(u) <= (v + 12) * 0.45 and abs(u) >= (v + 12) * 0.45 - 2.2 or (v >= 11 and abs(u) <= 11)
def tree_emblem(u, v):  # a trunk splitting into two branches
    if abs(u) <= 1 and 0 <= v <= 12: return True
    return -12 <= v < 0 and any(abs(u - s * (-v) * 0.7) <= 1.2 for s in (-1, 1))
def contact_emblem(u, v):  # a tip touching a surface
    if -12 <= v <= -9 and abs(u) <= 12: return True
    return -9 < v <= 12 and abs(u) <= 1 + max(0, (v + 9) * 0.2) and abs(u) >= max(0, (v + 9) * 0.2) - 1
tool_fills = (('', (108, 108, 108, 255)), ('-hover', (125, 175, 212, 255)), ('-pressed', (70, 118, 156, 255)))
for name, emblem in (('standard', standard_emblem), ('cone', cone_emblem), ('tree', tree_emblem),
                     ('contact', contact_emblem)):
    for suffix, fill in tool_fills:
        png(R + 'btn-%s%s.png' % (name, suffix), 200, 50, tool_bar(fill, emblem))
def question(x, y, w, h):  # a question mark
    cx = (w - 1) / 2
    d = math.hypot(x - cx, y - h * 0.36)
    if abs(d - w * 0.18) < 0.9 and (y < h * 0.36 or x > cx): return True
    if abs(x - cx) < 0.9 and h * 0.5 <= y <= h * 0.62: return True
    return abs(x - cx) < 0.9 and h * 0.72 <= y <= h * 0.8
png(R + 'tooltip_normal.png', 16, 16, marked((150, 150, 150, 255), question))
png(R + 'tooltip_hover.png', 16, 16, marked(hover, question))
png(R + 'tooltip_pressed.png', 16, 16, marked(pressed, question))
def back(colour):
    def f(x, y, w, h):
        if abs(abs(y - (h - 1) / 2) - (x - 6) * 0.9) < 0.9 and 6 <= x <= 12: return colour
        return rounded((255, 255, 255, 255), r=3, border=colour)(x, y, w, h)
    return f
png(R + 'btn_back_normal.png', 76, 20, back(blue))
png(R + 'btn_back_hover.png', 76, 20, back((125, 175, 213, 255)))
png(R + 'btn_back_pressed.png', 76, 20, back((80, 126, 161, 255)))
png(R + 'dragger-disable.png', 16, 16, disc((245, 245, 245, 255), ring=grey))
def checkbox_disabled(x, y, w, h):
    edge = x == 0 or y == 0 or x == w - 1 or y == h - 1
    tick = (3 <= x <= 5 and abs(y - (x + 4)) <= 1) or (5 <= x <= 10 and abs(y - (14 - x)) <= 1)
    return (255, 255, 255, 255) if tick and not edge else grey
png(R + 'check-box-checked-disable.png', 14, 14, checkbox_disabled)
png(R + 'check-box-uncheck-disable.png', 14, 14, box(grey, (235, 235, 235, 255), False))
# The step buttons of the tool bar (100 x 60): a pictogram on a tile that
# shows on hover and press.
def in_box(x, y, x0, y0, x1, y1): return x0 <= x <= x1 and y0 <= y <= y1
def g_open(u, v):  # a folder
    return in_box(u, v, 0.05, 0.22, 0.42, 0.34) or (in_box(u, v, 0.05, 0.3, 0.95, 0.85) and not in_box(u, v, 0.12, 0.42, 0.88, 0.78))
def g_position(u, v):  # four arrows
    cu, cv = abs(u - 0.5), abs(v - 0.5)
    shaft = (cu < 0.05 and cv < 0.36) or (cv < 0.05 and cu < 0.36)
    head = (cv > 0.28 and cv < 0.48 and cu < 0.48 - cv) or (cu > 0.28 and cu < 0.48 and cv < 0.48 - cu)
    return shaft or head
def g_support(u, v):  # a block on three pillars over a base
    return in_box(u, v, 0.1, 0.12, 0.9, 0.32) or in_box(u, v, 0.0, 0.86, 1.0, 0.94) or any(abs(u - c) < 0.04 and 0.32 <= v <= 0.86 for c in (0.22, 0.5, 0.78))
def g_slice(u, v):  # stacked layers of a narrowing body
    for i in range(4):
        top = 0.14 + i * 0.2
        half = 0.22 + i * 0.08
        if top <= v <= top + 0.1 and abs(u - 0.5) <= half: return True
    return False
def g_print(u, v):  # a printer: frame, rod, platform and vat
    frame = (in_box(u, v, 0.1, 0.05, 0.9, 0.95) and not in_box(u, v, 0.18, 0.13, 0.82, 0.87))
    return frame or in_box(u, v, 0.47, 0.13, 0.53, 0.45) or in_box(u, v, 0.3, 0.45, 0.7, 0.52) or in_box(u, v, 0.22, 0.72, 0.78, 0.8)
def step_button(glyph, fg, tile):
    def f(x, y, w, h):
        gx, gy, gs = (w - 36) / 2, (h - 36) / 2, 36
        u, v = (x - gx) / gs, (y - gy) / gs
        if 0 <= u <= 1 and 0 <= v <= 1 and glyph(u, v): return fg
        if tile and rounded(tile, 6)(x - 18, y - 4, w - 36, h - 8)[3] and 18 <= x < w - 18 and 4 <= y < h - 4: return tile
        return (0, 0, 0, 0)
    return f
dark, light_blue, white, faint = (83, 83, 83, 255), (221, 232, 241, 255), (255, 255, 255, 255), (185, 185, 185, 255)
for name, glyph in (('open', g_open), ('position', g_position), ('support', g_support), ('slice', g_slice), ('print', g_print)):
    png(R + 'btn-%s.png' % name, 100, 60, step_button(glyph, dark, None))
    png(R + 'btn-%s-hover.png' % name, 100, 60, step_button(glyph, blue, light_blue))
    png(R + 'btn-%s-pressed.png' % name, 100, 60, step_button(glyph, white, blue))
    png(R + 'btn-%s-disable.png' % name, 100, 60, step_button(glyph, faint, None))
# The view tool: side-bar toggle (30 x 30), camera buttons (20 x 20), the six
# views and the view button (32 x 32), the layer slider's track, handle and
# the bubble behind the layer number.
def tile_glyph(glyph, fg, bg, edge):
    def f(x, y, w, h):
        u, v = x / (w - 1), y / (h - 1)
        if 0.2 <= u <= 0.8 and 0.2 <= v <= 0.8 and glyph((u - 0.2) / 0.6, (v - 0.2) / 0.6): return fg
        return rounded(bg, 4, border=edge)(x, y, w, h)
    return f
def g_chevron(right):
    def g(u, v):
        d = abs(v - 0.5)
        return abs((u if right else 1 - u) - (0.3 + (0.5 - d) * 0.6 - 0.3) - 0.15) < 0.12 and d < 0.4
    return g
edge = (210, 210, 210, 255)
states = (('normal', dark, white, edge), ('hover', dark, (227, 227, 227, 255), edge), ('click', white, blue, blue), ('disable', faint, white, edge))
for side, right in (('close', True), ('open', False)):
    for st, fg, bg, e in states:
        png(R + 'side_%s_%s.png' % (side, st), 30, 30, tile_glyph(g_chevron(right), fg, bg, e))
def g_home(u, v):
    roof = v <= 0.5 and abs(u - 0.5) <= v and abs(u - 0.5) >= v - 0.18
    return roof or (in_box(u, v, 0.15, 0.45, 0.85, 1.0) and not in_box(u, v, 0.4, 0.7, 0.6, 1.0) and not in_box(u, v, 0.27, 0.57, 0.73, 0.88))
def g_target(u, v):
    d = math.hypot(u - 0.5, v - 0.5)
    return 0.32 < d < 0.44 or d < 0.1 or ((abs(u - 0.5) < 0.05 or abs(v - 0.5) < 0.05) and 0.2 < d < 0.5)
def g_zoom(plus):
    def g(u, v):
        d = math.hypot(u - 0.5, v - 0.5)
        bar = (abs(v - 0.5) < 0.07 and abs(u - 0.5) < 0.3) or (plus and abs(u - 0.5) < 0.07 and abs(v - 0.5) < 0.3)
        return 0.42 < d < 0.52 or bar
    return g
def plain_glyph(glyph, fg):
    def f(x, y, w, h):
        u, v = x / (w - 1), y / (h - 1)
        return fg if glyph(u, v) else (0, 0, 0, 0)
    return f
for name, glyph in (('view_home', g_home), ('view_target', g_target), ('view_zoomin', g_zoom(True)), ('view_zoomout', g_zoom(False))):
    png(R + name + '.png', 20, 20, plain_glyph(glyph, dark))
    png(R + name + '_hover.png', 20, 20, plain_glyph(glyph, blue))
def g_face(which):  # a box with the viewed side filled
    def g(u, v):
        outline = in_box(u, v, 0, 0, 1, 1) and not in_box(u, v, 0.1, 0.1, 0.9, 0.9)
        fills = {'top': v < 0.35, 'bottom': v > 0.65, 'left': u < 0.35, 'right': u > 0.65,
                 'front': in_box(u, v, 0.25, 0.25, 0.75, 0.75),
                 'back': in_box(u, v, 0.25, 0.25, 0.75, 0.75) and not in_box(u, v, 0.35, 0.35, 0.65, 0.65)}
        return outline or fills[which]
    return g
def g_cube(u, v):  # the view button: a box seen from a corner
    top = v < 0.35 and abs(u - 0.5) + v * 1.2 < 0.55 and abs(u - 0.5) + v * 1.2 > 0.4
    body = in_box(u, v, 0.08, 0.3, 0.92, 0.95) and not in_box(u, v, 0.16, 0.38, 0.84, 0.87)
    return top or body or (abs(u - 0.5) < 0.04 and 0.3 <= v <= 0.95)
view_states = (('normal', dark, white, edge), ('hover', dark, (227, 227, 227, 255), edge), ('click', white, blue, blue))
for which in ('front', 'back', 'top', 'bottom', 'left', 'right'):
    for st, fg, bg, e in view_states:
        png(R + 'view_%s_%s.png' % (which, st), 32, 32, tile_glyph(g_face(which), fg, bg, e))
for st, fg, bg, e in states:
    png(R + 'view_%s.png' % st, 32, 32, tile_glyph(g_cube, fg, bg, e))
png(R + 'ic-scroll-layer-track.png', 4, 8, solid((195, 195, 195, 255)))
png(R + 'btn-scroll-layer.png', 20, 20, disc((255, 255, 255, 255), ring=blue))
def bubble(x, y, w, h):  # a label pointing right, at the slider's handle
    body_w = w - 8
    if x >= body_w:
        return white if abs(y - (h - 1) / 2) < (w - x) * 0.9 else (0, 0, 0, 0)
    return rounded(white, 4, border=edge)(x, y, body_w, h)
png(R + 'ic-slider-tooltip.png', 60, 31, bubble)
# The open-mode profile editor: new and delete buttons, and the toggle switch.
png(R + 'btn-new-profile.png', 28, 28, marked(blue, plus_mark))
png(R + 'btn-delete-profile.png', 28, 28, marked(blue, minus_mark))
# Their look while the editor is read-only.
png(R + 'btn-new-profile-disable.png', 28, 28, marked(grey, plus_mark))
png(R + 'btn-delete-profile-disable.png', 28, 28, marked(grey, minus_mark))
def toggle(on):
    def f(x, y, w, h):
        r = h / 2 - 1
        cx = min(max(x, r + 1), w - 2 - r); d = math.hypot(x - cx, y - (h - 1) / 2)
        if d > r: return (0, 0, 0, 0)
        knob = math.hypot(x - ((w - 2 - r) if on else (r + 1)), y - (h - 1) / 2) < r - 2
        if knob: return (255, 255, 255, 255)
        return blue if on else (190, 190, 190, 255)
    return f
png(R + 'toggle-on.png', 38, 20, toggle(True))
png(R + 'toggle-off.png', 38, 20, toggle(False))
# The position page: its three sub-page buttons (a glyph at the left of a
# 200 x 50 bar, the text beside it), the spin box arrows and the disabled
# slider handle and check box.
def glyph_move(x, y):  # four arrows from the centre
    u, v = abs(x), abs(y)
    if (u <= 1.2 and v <= 10) or (v <= 1.2 and u <= 10): return True
    for a, b in ((u, v), (v, u)):  # arrow heads at the four ends
        if 6 <= a <= 11 and b <= (11 - a) * 0.9 + 0.5 and a + b >= 7: return True
    return False
def glyph_rotate(x, y):  # three quarters of a ring with an arrow head
    d = math.hypot(x, y)
    ring = abs(d - 8.5) <= 1.3 and not (x > 0 and y < 0)
    head = 0 <= x <= 6 and -11.5 <= y <= -5.5 and abs(y + 8.5) <= (6 - x) * 0.55 + 0.5
    return ring or head
def glyph_scale(x, y):  # a small square in the corner of a large one, and a diagonal arrow
    u, v = x + 10, y + 10
    outer = (0 <= u <= 20 and 0 <= v <= 20) and (u <= 1.5 or v >= 18.5 or u >= 18.5 or v <= 1.5)
    inner = 0 <= u <= 9 and 11 <= v <= 20 and (u >= 7.5 or v <= 12.5)
    diag = abs(u - (20 - v)) <= 1.2 and 9 <= u <= 18
    head = 13 <= u <= 18.5 and 1.5 <= v <= 7 and (u >= 16.8 or v <= 3.2)
    return outer or inner or diag or head
def subpage(c, glyph):
    def f(x, y, w, h):
        if glyph(x - 27, y - (h - 1) / 2): return (255, 255, 255, 255)
        if y == h - 1: return (255, 255, 255, 90)
        return c
    return f
for name, glyph in (('move', glyph_move), ('rotate', glyph_rotate), ('scale', glyph_scale)):
    for state, c in (('', (83, 110, 140, 255)), ('-hover', (100, 152, 192, 255)), ('-pressed', (60, 90, 120, 255))):
        png(R + 'btn-%s%s.png' % (name, state), 200, 50, subpage(c, glyph))
def spin_arrow(c, up):
    def f(x, y, w, h):
        cx = (w - 1) / 2
        t = (h - 2 - y) if up else (y - 1)  # rows from the arrow's base
        if 0 <= t <= h - 4 and abs(x - cx) <= (h - 4 - t) * 1.0 + 0.5: return c
        return (0, 0, 0, 0)
    return f
png(R + 'btn-add-value.png', 18, 10, spin_arrow(blue, True))
png(R + 'btn-decrease-value.png', 18, 10, spin_arrow(blue, False))
png(R + 'btn-add-value-disable.png', 18, 10, spin_arrow(grey, True))
png(R + 'btn-decrease-value-disable.png', 18, 10, spin_arrow(grey, False))
# The print settings panel and the onboarding wizard: section arrows,
# the disabled toggle, the profile edit button, the calibration-file page's buttons,
# guide pictures and page dots.
def arrow(c, up):
    def f(x, y, w, h):
        cx, cy = (w - 1) / 2, (h - 1) / 2
        yy = (y - cy) if up else (cy - y)
        return c if abs(x - cx) <= (yy + h * 0.3) * 1.3 and abs(yy) <= h * 0.3 else (0, 0, 0, 0)
    return f
def toggle_switch(track, knob_right, knob=(255, 255, 255, 255)):
    def f(x, y, w, h):
        r = h / 2 - 0.5
        cx = min(max(x, r), w - 1 - r)
        if math.hypot(x - cx, y - (h - 1) / 2) > r: return (0, 0, 0, 0)
        kx = w - 1 - r if knob_right else r
        if math.hypot(x - kx, y - (h - 1) / 2) < r - 2: return knob
        return track
    return f
def pencil_mark(x, y, w, h):
    u, v = x - (w - 1) / 2, y - (h - 1) / 2
    return abs(u + v) < w * 0.09 and abs(u - v) < w * 0.5 or (u > w * 0.12 and v < -w * 0.12 and abs(u + v) < w * 0.16 and u < w * 0.28)
def side_arrow(left):
    def mark(x, y, w, h):
        cx, cy = (w - 1) / 2, (h - 1) / 2
        xx = (cx - x) if left else (x - cx)
        return abs(y - cy) <= (w * 0.22 - xx) * 0.9 and abs(xx) <= w * 0.22
    return mark
def guide(kind):
    def f(x, y, w, h):
        if x == 0 or y == 0 or x == w - 1 or y == h - 1: return (198, 198, 198, 255)
        if kind == 0:  # a printer with a file leaving its screen
            if w * 0.12 <= x <= w * 0.42 and h * 0.2 <= y <= h * 0.85:
                return (90, 90, 90, 255) if h * 0.3 <= y <= h * 0.42 and w * 0.18 <= x <= w * 0.36 else (170, 170, 170, 255)
            if w * 0.62 <= x <= w * 0.82 and h * 0.3 <= y <= h * 0.7: return (100, 152, 192, 255)
            if h * 0.48 <= y <= h * 0.52 and w * 0.45 <= x <= w * 0.58: return (100, 152, 192, 255)
        else:  # a file dropping into a window with a plus
            if w * 0.2 <= x <= w * 0.8 and h * 0.25 <= y <= h * 0.8:
                if y <= h * 0.33: return (83, 83, 83, 255)
                if plus_mark(x - int(w * 0.2), y - int(h * 0.25), int(w * 0.6), int(h * 0.55)): return (100, 152, 192, 255)
                return (245, 245, 245, 255)
        return (255, 255, 255, 255)
    return f
png(R + 'btn-settings-list-arrow-up.png', 17, 12, arrow((102, 102, 102, 255), True))
png(R + 'btn-settings-list-arrow-down.png', 17, 12, arrow((102, 102, 102, 255), False))
png(R + 'toggle-off-disable.png', 38, 20, toggle_switch((223, 223, 223, 255), False, (245, 245, 245, 255)))
png(R + 'toggle-on-disable.png', 38, 20, toggle_switch((170, 196, 216, 255), True, (245, 245, 245, 255)))
png(R + 'btn-edit-profile-blue.png', 24, 24, marked(blue, pencil_mark))
png(R + 'btn-edit-profile-disable.png', 24, 24, marked(grey, pencil_mark))
png(R + 'btn_import_normal.png', 24, 24, marked(blue, plus_mark))
for name, c in (('normal', blue), ('hover', hover), ('pressed', pressed), ('disable', grey)):
    png(R + 'dcf_add_%s.png' % name, 20, 20, marked(c, plus_mark))
    png(R + 'dcf_delete_%s.png' % name, 20, 20, marked(c, minus_mark))
    png(R + 'dcf_left_%s.png' % name, 20, 20, marked(c, side_arrow(True)))
    png(R + 'dcf_right_%s.png' % name, 20, 20, marked(c, side_arrow(False)))
png(R + 'pagination_normal.png', 6, 6, disc(blue))
png(R + 'pagination_disable.png', 6, 6, disc(grey))
png(R + 'img_GetDcfFile.png', 240, 180, guide(0))
png(R + 'img_DcfImport.png', 240, 180, guide(1))
