# Draws the five profile-button pictures of the options dialog and prints them
# as the XPM arrays of ProfilePictures.inc: python3 make_profile_pictures.py > ../ProfilePictures.inc
pics = {}
pics['add'] = (["None","#1E6B1E","#2FA82F","#8FDC8F","#FFFFFF"], [
"                ",
"     ######     ",
"     #ww.o#     ",
"     #o..o#     ",
"     #o..o#     ",
" #####o..o##### ",
" #oooo....oooo# ",
" #o..........o# ",
" #o..........o# ",
" #####o..o##### ",
"     #o..o#     ",
"     #o..o#     ",
"     #o..o#     ",
"     ######     ",
"                ",
"                "], {' ':0,'#':1,'.':2,'o':3,'w':4})
pics['edit'] = (["None","#303030","#F0C040","#C08020","#F08080","#C0C0C0"], [
"                ",
"           ##   ",
"          #rr#  ",
"         #ssrr# ",
"        #yyss#  ",
"       #yyy##   ",
"      #yyyo#    ",
"     #yyyo#     ",
"    #yyyo#      ",
"   #yyyo#       ",
"  #oyyo#        ",
"  #ooo#         ",
"  ##o#          ",
"  ###           ",
"                ",
"                "], {' ':0,'#':1,'y':2,'o':3,'r':4,'s':5})
pics['open'] = (["None","#404040","#E0B040","#F8E090","#A07820"], [
"                ",
" ####           ",
"#yyyy#          ",
"#yyyyd######    ",
"#yyyyyyyyyy#    ",
"#yyy############",
"#yy#llllllllll# ",
"#yy#llllllllll# ",
"#y#llllllllll#  ",
"#y#llllllllll#  ",
"##llllllllll#   ",
"##llllllllll#   ",
"#############   ",
"                ",
"                "], {' ':0,'#':1,'y':2,'l':3,'d':4})
pics['save'] = (["None","#202060","#4060C0","#FFFFFF"], [
"                ",
" ############## ",
" #.#wwwwwwww#.# ",
" #.#wwwwwwww#.# ",
" #.#wwwwwwww#.# ",
" #.#wwwwwwww#.# ",
" #..########..# ",
" #............# ",
" #...######...# ",
" #...#ww..#...# ",
" #...#ww..#...# ",
" #...#ww..#...# ",
"  ############# ",
"                ",
"                "], {' ':0,'#':1,'.':2,'w':3})
pics['trashcan2'] = (["None","#202020","#606060","#909090","#B8B8B8","#D8D8D8","#F0F0F0","#7090B0","#405870"], [
"      ####      ",
"  ####6666####  ",
" #556666666655# ",
" ############## ",
"  #5345454354#  ",
"  #5345454354#  ",
"  #5345454354#  ",
"  #5345454354#  ",
"  #5345454354#  ",
"  #5345454354#  ",
"  #5345454354#  ",
"  #5345454354#  ",
"  #2323232322#  ",
"   #78787878#   ",
"   ##########   ",
"                "], {' ':0,'#':1,'2':2,'3':3,'4':4,'5':5,'6':6,'7':7,'8':8})
codes = " #.ow+@$%&*"
out = []
for name in ['add','edit','open','save','trashcan2']:
    colours, rows, m = pics[name]
    w = len(rows[0]); h = len(rows)
    assert all(len(r)==w for r in rows), name
    used = sorted(set(m[c] for r in rows for c in r))
    assert len(used)==len(colours), (name, used, len(colours))
    lines = ['"%d %d %d 1",' % (w,h,len(colours))]
    for i,c in enumerate(colours):
        lines.append('"%s c %s",' % (codes[i], c))
    for r in rows:
        lines.append('"%s",' % ''.join(codes[m[c]] for c in r))
    lines[-1] = lines[-1].rstrip(',')
    out.append('const char* const kPicture_%s[] = {\n%s\n};\n' % (name, '\n'.join(lines)))
print('\n'.join(out))
