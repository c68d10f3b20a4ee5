# Draws the pictures of the site-profile wizard and prints them as the XPM
# arrays of RoomPictures.inc: python3 make_room_pictures.py > ../RoomPictures.inc
import math

def emit(name, colours, rows):
    chars = " .#+@o*=%&"
    print("const char* const kPicture_%s[] = {" % name)
    print('"%d %d %d 1",' % (len(rows[0]), len(rows), len(colours)))
    for i, c in enumerate(colours):
        print('"%s c %s",' % (chars[i], c))
    for n, row in enumerate(rows):
        line = "".join(chars[v] for v in row)
        print('"%s"%s' % (line, "," if n + 1 < len(rows) else ""))
    print("};\n")

# The help buttons' question mark: a blue disc with a white "?".
question = [
"                ",
"     ######     ",
"   ##oooooo##   ",
"  #oooowwoooo#  ",
"  #ooowooweoo#  ",
" #oooooooweooo# ",
" #ooooooowoooo# ",
" #oooooowooooo# ",
" #ooooowoooooo# ",
" #ooooowoooooo# ",
"  #oooooooooo#  ",
"  #oooowwoooo#  ",
"   ##oooooo##   ",
"     ######     ",
"                ",
"                "]
qmap = {' ': 0, '#': 1, 'o': 2, 'w': 3, 'e': 3}
emit("question2", ["None", "#1C3F8C", "#3D7BE0", "#FFFFFF"],
     [[qmap[c] for c in r] for r in question])

# The wizard's side picture: a sky fading to white with a globe and a folder.
W, H = 116, 260
colours = ["#1F4E9C", "#3569B8", "#5285CC", "#76A2DC", "#9DBFEA", "#C6DBF4", "#FFFFFF",
           "#3FA34D", "#17306A", "#E8B93C"]
LAND, RIM, FOLDER, SEA = 7, 8, 9, 5
rows = []
for y in range(H):
    row = []
    band = min(6, y * 7 // H)
    for x in range(W):
        v = band
        d = math.hypot(x - 58, y - 80)
        if d <= 34:
            v = RIM if d > 32 else (LAND if (x + 3 * y) // 9 % 3 == 0 else SEA)
        if 150 <= y <= 200 and 24 <= x <= 92 and not (y < 158 and x > 56):
            v = RIM if (y in (150, 158, 200) or x in (24, 92) or (y < 158 and x == 56)) else FOLDER
        row.append(v)
    rows.append(row)
emit("wiztest2", colours, rows)
