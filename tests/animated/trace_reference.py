#!/usr/bin/env python3
"""A second, independent reading of the ten effects' drawing rules.

Prints every shape and blur each renderer draws for the 24 frames, one line
each, in drawing order, in the form the engine's trace test writes. Arguments:
picture width, picture height, margin, opacity (percent), thickness, speed
(the first parameter of Orbite, Fleche and Scan). Every other parameter is the
effect's default. Python's random module is the reference Mersenne Twister,
so the particle sets come from the same sequences the engine must draw.
"""
import math
import random
import sys

W, H, MARGIN = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
op = float(sys.argv[4]) / 100
th = float(sys.argv[5])
SPEED = float(sys.argv[6])
PI = math.pi


def tr(x):
    return int(x)  # toward zero


icon_r = max(W, H) / 2
orb_r = icon_r + tr(MARGIN) + 10
fsz = tr(orb_r * 3.4)
cx = cy = fsz // 2
out = []
def box(e,i,k,b,a,w): out.append(f"{e} {i} {k} {tr(b[0])} {tr(b[1])} {tr(b[2])} {tr(b[3])} a{max(0,min(255,a))} w{w}")
def circ(x,y,r): return (x-r,y-r,x+r,y+r)
def outline(e,i,b,a,w): box(e,i,0,b,a,w)
def disc(e,i,b,a): box(e,i,1,b,a,0)
def line(e,i,p,q,a,w=1): out.append(f"{e} {i} 2 {p[0]} {p[1]} {q[0]} {q[1]} a{max(0,min(255,a))} w{w}")
def point(e,i,p,a): out.append(f"{e} {i} 3 {p[0]} {p[1]} a{max(0,min(255,a))}")
def poly(e,i,pts,a): out.append(f"{e} {i} 4 "+" ".join(f"{x} {y}" for x,y in pts)+f" a{max(0,min(255,a))}")
def blur(e,i,s): out.append(f"{e} {i} 5 s{s:.6f}")
def ph_of(i): return (math.sin(2*PI*i/24)+1)/2

# Stars
e="Etoiles"; r=random.Random(101); n=max(4,tr(16))
stars=[(r.uniform(0,2*PI),r.uniform(0.9,1.3),r.uniform(0,2*PI)) for _ in range(n)]
for i in range(24):
    for a0,df,po in stars:
        t=(i/24)*2*PI+po; fl=(math.sin(2.4*t)+1)/2
        if fl<0.08: continue
        al=tr(230*fl*op); ang=a0+(i/24)*PI*0.7
        sx=tr(cx+math.cos(ang)*orb_r*df); sy=tr(cy+math.sin(ang)*orb_r*df)
        arm=max(3,tr(7*fl))
        line(e,i,(sx-arm,sy),(sx+arm,sy),al); line(e,i,(sx,sy-arm),(sx,sy+arm),al)
        disc(e,i,circ(sx,sy,2 if fl>0.5 else 1),al)
    blur(e,i,0.7)
# Bubbles
e="Bulles"; ep1=14; ep2=0.8; r=random.Random(202); n=max(4,tr(ep1))
bub=[]
for k in range(n):
    dx=-1+2*k/max(1,n-1)+r.uniform(-0.08,0.08); po=r.uniform(0,1); bub.append((dx,po))
for i in range(24):
    tg=i/24; mr=max(1,tr(ep1*0.3)); disp=max(0.15,ep2)
    for idx,(dx,po) in enumerate(bub):
        t=(tg+po)%1
        bx=tr(cx+dx*orb_r*disp*0.65); by=tr(cy+icon_r*0.85)
        px=tr(bx+math.sin(t*2*PI+idx*1.7)*icon_r*0.08); py=tr(by-t*orb_r*1.55)
        br=max(1,tr(mr*math.sin(t*PI)))
        if t<0.1: al=tr(255*(t/0.1)*op)
        elif t>0.82: al=tr(255*((1-t)/0.18)*op)
        else: al=tr(255*op)
        outline(e,i,circ(px,py,br),al,1)
# Sparks
e="Etincelles"; ep1=20; ep2=0.85; r=random.Random(313); n=max(6,tr(ep1))
sp=[]
for k in range(n):
    ab=(k/n)*2*PI+r.uniform(-0.25,0.25); s=r.uniform(0.4,1.4); po=r.uniform(0,1); sp.append((ab,s,po))
for i in range(24):
    tg=i/24; disp=max(0.1,ep2); md=orb_r*1.5
    for ab,s,po in sp:
        t=(tg*s+po)%1
        ang=-PI/2+(ab+PI/2)*disp if disp<0.99 else ab
        al=tr(255*(1-t)**0.7*op)
        if al<10: continue
        pts=[]
        for seg in range(7):
            ts=max(0,t-seg*0.035/max(0.3,s)); ds=md*ts; gs=orb_r*0.45*ts**2
            pts.append((cx+math.cos(ang)*ds, cy+math.sin(ang)*ds+gs))
        P=[(tr(x),tr(y)) for x,y in pts]
        for seg in range(6):
            aseg=tr(al*(1-seg/6)**0.8)
            if aseg<6: break
            if P[seg]==P[seg+1]: continue
            line(e,i,P[seg],P[seg+1],aseg)
        if al>80: disc(e,i,circ(P[0][0],P[0][1],1),al)
    gr=max(2,tr(icon_r*0.25)); ga=tr(90*abs(math.sin(tg*2*PI))*op)
    if ga>8:
        disc(e,i,circ(cx,cy,gr),ga); blur(e,i,gr*0.8)
# Arrow
e="Fleche"; ep1=SPEED
for i in range(24):
    rr=tr(orb_r); spd=max(0.3,ep1); angle=(i/24)*2*PI*spd
    outline(e,i,circ(cx,cy,rr),tr(30*op),1)
    bw=1 if th<=5 else max(2,tr((th-5)*0.4+1))
    for k in range(36):
        tk=k/35; ak=angle-0.55*PI*(1-tk)
        bx=cx+math.cos(ak)*rr; by=cy+math.sin(ak)*rr
        wk=max(1,tr(bw*tk**0.6))
        disc(e,i,(bx-wk,by-wk,bx+wk,by+wk),tr(250*tk**1.2*op))
    hx=cx+math.cos(angle)*rr; hy=cy+math.sin(angle)*rr; tang=angle+PI/2
    hs=max(4,tr(th*0.75)); hl=max(7,tr(th*1.8))
    tip=(tr(hx+math.cos(tang)*hl),tr(hy+math.sin(tang)*hl))
    lb=(tr(hx+math.cos(tang+0.55*PI)*hs),tr(hy+math.sin(tang+0.55*PI)*hs))
    rb=(tr(hx+math.cos(tang-0.55*PI)*hs),tr(hy+math.sin(tang-0.55*PI)*hs))
    poly(e,i,[tip,lb,rb],tr(255*op))
    hr=hs+4
    disc(e,i,(tr(hx)-hr,tr(hy)-hr,tr(hx)+hr,tr(hy)+hr),tr(90*op)); blur(e,i,hr*0.6); blur(e,i,0.4)
# Fireworks
e="Fireworks"; ep1=3; ep2=12; r=random.Random(404); n=max(2,tr(ep1))
rk=[]
for k in range(n):
    po=k/n+r.uniform(-0.04,0.04); ao=-1+2*k/max(1,n-1)+r.uniform(-0.07,0.07); r.uniform(0,1); rk.append((po,ao))
nb=max(6,tr(ep2))
for i in range(24):
    g=random.Random(777)
    d1=[(b/nb)*2*PI+g.uniform(-1.1,1.1) for b in range(nb)]
    d2=[((b+0.5)/nb)*2*PI+g.uniform(-0.8,0.8) for b in range(nb)]
    tg=i/24
    for po,ao in rk:
        t=(tg+po)%1
        aa=-PI/2+ao*PI*0.6
        ax=tr(cx+math.cos(aa)*orb_r*0.7); ay=tr(cy+math.sin(aa)*orb_r*0.7)
        sx=tr(ax+(cx-ax)*0.3); sy=tr(cy+orb_r*0.8); rot=aa+PI/2
        if t<0.42:
            pr=t/0.42; pos=(tr(sx+(ax-sx)*pr),tr(sy+(ay-sy)*pr))
            for back in (0.06,0.12,0.2):
                tb=max(0,t-back)/0.42; p=(tr(sx+(ax-sx)*tb),tr(sy+(ay-sy)*tb)); al=tr(180*(1-back/0.2)*op)
                if al>8: point(e,i,p,al)
            disc(e,i,circ(pos[0],pos[1],2),tr(200*op))
        elif t<0.52:
            burst=1-abs(t-0.47)/0.05; rf=tr(icon_r*0.6*burst); af=tr(210*burst*op)
            if rf>1 and af>5: disc(e,i,circ(ax,ay,rf),af); blur(e,i,rf*0.7)
        else:
            dec=(t-0.52)/0.48
            for d in d1:
                a=d+rot; dist=orb_r*dec**0.65; grav=orb_r*1.5*dec**2
                ex=ax+math.cos(a)*dist; ey=ay+math.sin(a)*dist+grav
                al=tr(240*(1-dec)**1.3*op)
                if al<6: continue
                s=max(1,tr(2.5*(1-dec)))
                disc(e,i,(tr(ex)-s,tr(ey)-s,tr(ex)+s,tr(ey)+s),al)
                dp=max(0,dec-0.1)
                px=ax+math.cos(a)*orb_r*dp**0.65; py=ay+math.sin(a)*orb_r*dp**0.65+orb_r*1.5*dp**2
                if al>30: line(e,i,(tr(px),tr(py)),(tr(ex),tr(ey)),al//4)
            d2c=min(1,dec*1.15)
            for d in d2:
                a=d+rot; dist=orb_r*0.75*d2c**0.65; grav=orb_r*1.5*d2c**2
                ex=ax+math.cos(a)*dist; ey=ay+math.sin(a)*dist+grav
                al=tr(160*(1-d2c)**1.5*op)
                if al<6: continue
                disc(e,i,(tr(ex)-1,tr(ey)-1,tr(ex)+1,tr(ey)+1),al)
    blur(e,i,0.5)
# Orbit
e="Orbite"; ep1=SPEED
for i in range(24):
    rr=tr(orb_r); spd=max(0.3,ep1)
    outline(e,i,circ(cx,cy,rr),tr(45*op),1)
    ang=(i/24)*2*PI*spd
    for t in range(16,0,-1):
        at=(i-t)*spd/24*2*PI
        x=tr(cx+math.cos(at)*rr); y=tr(cy+math.sin(at)*rr); p=(1-t/16)**2
        disc(e,i,circ(x,y,max(1,tr(th*0.35*p))),tr(200*p*op))
    hx=tr(cx+math.cos(ang)*rr); hy=tr(cy+math.sin(ang)*rr); hs=max(3,tr(th*0.6))
    disc(e,i,circ(hx,hy,hs),tr(255*op))
    disc(e,i,circ(hx,hy,2*hs),tr(80*op)); blur(e,i,hs); blur(e,i,0.8)
# Scan
e="Scan"; ep1=SPEED; ep2=8
for i in range(24):
    spd=max(0.3,ep1); ee=max(1,tr(ep2)); angle=(i/24)*2*PI*spd; rr=tr(orb_r); lw=max(1,tr(th*0.4))
    rw=max(1,ee//2); ra=tr(min(220,50+8*ee))
    outline(e,i,circ(cx,cy,rr),tr(ra*op),rw)
    rt=max(1,rr-rw); tx=cx+math.cos(angle)*rt; ty=cy+math.sin(angle)*rt
    line(e,i,(cx,cy),(tr(tx),tr(ty)),tr(220*op),lw)
    for k in range(40):
        tk=k/39; ak=angle-0.45*PI*(1-tk); x=cx+math.cos(ak)*rt; y=cy+math.sin(ak)*rt
        al=tr(ra*tk*op)
        if al<4: continue
        wk=max(1,tr(lw*tk**0.35)); disc(e,i,(x-wk,y-wk,x+wk,y+wk),al)
    px=tr(cx+math.cos(angle)*rt); py=tr(cy+math.sin(angle)*rt)
    disc(e,i,circ(px,py,max(2,lw+1)),tr(255*op))
# Sonar
e="Pulse Sonar"; ep2=1.5
for i in range(24):
    spd=ep2 if ep2>0.1 else 1.5; lw=max(1,tr(th*0.7))
    for k in range(3):
        t=((i+8*k)%24)/24; rad=tr(orb_r*spd*t); al=tr(255*(1-t)**1.2*op)
        if al<4: continue
        outline(e,i,circ(cx,cy,rad),al,max(1,tr(lw*(1-t*0.5)+0.5)))
    blur(e,i,1.2)
# Halo (Intense)
e="Halo"; glow=1.0; plw=1.2
for i in range(24):
    ph=ph_of(i); rr=tr(orb_r*(0.88+0.15*ph)); lw=max(2,tr(th*plw*(0.85+0.15*ph))); gi=glow*op
    inn=max(4,rr-2*lw); outline(e,i,circ(cx,cy,inn),tr((45+35*ph)*op),max(1,lw//3)); blur(e,i,lw*0.9)
    outline(e,i,circ(cx,cy,rr),tr((190+65*ph)*op),lw)
    ga=tr((110+130*ph)*gi)
    for j in range(10):
        outline(e,i,circ(cx,cy,rr+lw//2+j*max(3,lw//2)),tr(ga*(1-j/10)**1.8),max(1,lw-j//2))
    blur(e,i,lw*1.6)
# Flash: the discs from the outermost inwards, as the engine draws them
e="Flash"; ep1=0.8
for i in range(24):
    st=ph_of(i)*ep1*op
    if st<0.04: continue
    for ring in range(6,-1,-1):
        rad=tr(icon_r*(0.3+0.3*ring)*st); al=tr(220*st*(1-ring/7)**1.8)
        if rad<1 or al<4: continue
        disc(e,i,circ(cx,cy,rad),al)
    blur(e,i,max(2,tr(icon_r*0.35*st)))
sys.stdout.write("\n".join(out) + "\n")
