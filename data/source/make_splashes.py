# Writes the intro's splash pictures (branding/splash1.png, splash2.png): a gradient, a frame
# line and block letters, as plain RGB PNG. Usage: python3 make_splashes.py DATA/branding
import zlib, struct, sys
FONT = {
'A':["01110","10001","10001","11111","10001","10001","10001"],
'E':["11111","10000","10000","11110","10000","10000","11111"],
'G':["01111","10000","10000","10111","10001","10001","01111"],
'I':["11111","00100","00100","00100","00100","00100","11111"],
'K':["10001","10010","10100","11000","10100","10010","10001"],
'L':["10000","10000","10000","10000","10000","10000","11111"],
'M':["10001","11011","10101","10101","10001","10001","10001"],
'N':["10001","11001","10101","10011","10001","10001","10001"],
'O':["01110","10001","10001","10001","10001","10001","01110"],
'R':["11110","10001","10001","11110","10100","10010","10001"],
'S':["01111","10000","10000","01110","00001","00001","11110"],
'T':["11111","00100","00100","00100","00100","00100","00100"],
'V':["10001","10001","10001","10001","10001","01010","00100"],
' ':["00000"]*7,
}
def png(path, w, h, top, bottom, text, scale, fg, sub, subscale, subfg):
    px = [[None]*w for _ in range(h)]
    for y in range(h):
        t = y/(h-1)
        c = tuple(int(top[i]*(1-t)+bottom[i]*t) for i in range(3))
        for x in range(w): px[y][x] = c
    # border
    for x in range(w):
        for y in (6,7,h-8,h-7): px[y][x] = fg
    for y in range(h):
        for x in (6,7,w-8,w-7): px[y][x] = fg
    def draw(s, sc, col, cy):
        tw = len(s)*6*sc - sc
        x0 = (w-tw)//2; y0 = cy - 7*sc//2
        for i,ch in enumerate(s):
            g = FONT[ch]
            for r,row in enumerate(g):
                for cidx,b in enumerate(row):
                    if b=='1':
                        for dy in range(sc):
                            for dx in range(sc):
                                px[y0+r*sc+dy][x0+(i*6+cidx)*sc+dx] = col
    draw(text, scale, fg, h//2 - 20)
    draw(sub, subscale, subfg, h//2 + 50)
    raw = b''.join(b'\x00' + bytes(v for p in row for v in p) for row in px)
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t+d) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    open(path,'wb').write(data)
png(sys.argv[1]+'/splash1.png', 640, 320, (26,58,106), (10,16,32), 'VELKOR', 9, (240,216,144), 'GAMES', 3, (192,200,224))
png(sys.argv[1]+'/splash2.png', 560, 280, (90,42,16), (24,10,4), 'TAV ENGINE', 7, (255,224,160), 'ENGINE', 3, (224,200,160))
