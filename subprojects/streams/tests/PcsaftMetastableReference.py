# Metastable one-phase PC-SAFT states of the methane/n-butane fixture
# (StreamPcsaft): the split test's sum Y from the PC-SAFT equations (hard
# chain and dispersion, Gross and Sadowski 2001) with the model's constants,
# in mpmath at 30 digits. Roots of P(rho) by a scan of the packing fraction
# and findroot; ln phi by derivatives of n a_res at fixed T and V. sum Y is
# the larger of exp((G_held - G_other)/RT) of the other root at the held
# composition and the sum of the stationary trial phase of the other kind
# (successive substitution from near each pure component). Above 1 the
# state is metastable. Run: /usr/bin/python3 PcsaftMetastableReference.py
from mpmath import mp, mpf, exp, log, pi as PI, diff, findroot
import sys
mp.dps=30
R=mpf('8.31441'); NA=mpf('6.022045e23'); kB=R/NA
pi=mpf('3.14159265359')
a0=[mpf(v) for v in ['0.9105631445','0.6361281449','2.6861347891','-26.547362491','97.759208784','-159.59154087','91.297774084']]
a1=[mpf(v) for v in ['-0.3084016918','0.1860531159','-2.5030047259','21.419793629','-65.25588533','83.318680481','-33.74692293']]
a2=[mpf(v) for v in ['-0.0906148351','0.4527842806','0.5962700728','-1.7241829131','-4.1302112531','13.77663187','-8.6728470368']]
b0=[mpf(v) for v in ['0.7240946941','2.2382791861','-4.0025849485','-21.003576815','26.855641363','206.55133841','-355.60235612']]
b1=[mpf(v) for v in ['-0.5755498075','0.6995095521','3.892567339','-17.215471648','192.67226447','-161.82646165','-165.20769346']]
b2=[mpf(v) for v in ['0.0976883116','-0.2557574982','-9.155856153','20.642075974','-38.804430052','93.626774077','-29.666905585']]
def ares(rho_num, T, x, m, s, e, k=None):
    # rho_num: molecules per A^3
    n=len(x); T=mpf(T)
    d=[s[i]*(1-mpf('0.12')*exp(-3*e[i]/T)) for i in range(n)]
    z=[pi/6*rho_num*sum(x[i]*m[i]*d[i]**j for i in range(n)) for j in range(4)]
    mbar=sum(x[i]*m[i] for i in range(n))
    eta=z[3]
    ghs=lambda i,j: 1/(1-z[3]) + (d[i]*d[j]/(d[i]+d[j]))*3*z[2]/(1-z[3])**2 + (d[i]*d[j]/(d[i]+d[j]))**2*2*z[2]**2/(1-z[3])**3
    ahs=(3*z[1]*z[2]/(1-z[3]) + z[2]**3/(z[3]*(1-z[3])**2) + (z[2]**3/z[3]**2 - z[0])*log(1-z[3]))/z[0]
    ahc=mbar*ahs - sum(x[i]*(m[i]-1)*log(ghs(i,i)) for i in range(n))
    a=[a0[i]+(mbar-1)/mbar*a1[i]+(mbar-1)/mbar*(mbar-2)/mbar*a2[i] for i in range(7)]
    b=[b0[i]+(mbar-1)/mbar*b1[i]+(mbar-1)/mbar*(mbar-2)/mbar*b2[i] for i in range(7)]
    I1=sum(a[i]*eta**i for i in range(7)); I2=sum(b[i]*eta**i for i in range(7))
    m2es3=0; m2e2s3=0
    for i in range(n):
        for j in range(n):
            kij = k[i][j] if k else 0
            eij=(1-kij)*(e[i]*e[j])**mpf('0.5'); sij=(s[i]+s[j])/2
            m2es3+=x[i]*x[j]*m[i]*m[j]*(eij/T)*sij**3
            m2e2s3+=x[i]*x[j]*m[i]*m[j]*(eij/T)**2*sij**3
    C1=1/(1+mbar*(8*eta-2*eta**2)/(1-eta)**4+(1-mbar)*(20*eta-27*eta**2+12*eta**3-2*eta**4)/((1-eta)*(2-eta))**2)
    adisp=-2*pi*rho_num*I1*m2es3 - pi*rho_num*mbar*C1*I2*m2e2s3
    return ahc+adisp
def pressure(rho_kmol, T, x, m, s, e):
    # rho in kmol/m3 -> molecules per A^3
    rn=lambda r: r*1000*NA*mpf('1e-30')
    r=mpf(rho_kmol)
    Z=1+r*diff(lambda rr: ares(rn(rr),T,x,m,s,e), r)
    return Z*r*1000*R*T

M=[mpf(1),mpf('2.3316')]; S=[mpf('3.7039'),mpf('3.7086')]; E=[mpf('150.03'),mpf('222.88')]
rn=lambda r: r*1000*NA*mpf('1e-30')
def lnphi(T,x,rho):
    # d(n a_res)/dn_i at T,V fixed minus ln Z
    T=mpf(T); r=mpf(rho); n=len(x)
    Z=1+r*diff(lambda rr: ares(rn(rr),T,x,M,S,E), r)
    out=[]
    for i in range(n):
        def nA(ni):
            nv=[mpf(x[j]) for j in range(n)]; nv[i]=ni
            nt=sum(nv); xs=[v/nt for v in nv]
            return nt*ares(rn(r*nt),T,xs,M,S,E)   # V fixed: rho scales with n
        out.append(diff(nA, mpf(x[i])) - log(Z))
    return out, Z
def roots(P,T,x):
    # scan packing fraction for sign changes of P(rho)-P
    import numpy as np
    res=[]
    d=[S[i]*(1-mpf('0.12')*exp(-3*E[i]/mpf(T))) for i in range(2)]
    msd=sum(x[i]*M[i]*d[i]**3 for i in range(2))
    def rho_of_eta(eta): return eta/(PI/6*msd)/(1000*NA*mpf('1e-30'))
    etas=[mpf(10)**(-12+ 11.9*k/400) for k in range(401)]
    etas=[e for e in etas if e<0.74]
    prev=None
    for e in etas:
        f=pressure(rho_of_eta(e),T,x,M,S,E)-P
        if prev is not None and (f>0)!=(prev[1]>0):
            res.append(findroot(lambda r: pressure(r,T,x,M,S,E)-P,(rho_of_eta(prev[0]),rho_of_eta(e)),solver='anderson'))
        prev=(e,f)
    return res
def rootsOf(P,T,x):
    return roots(mpf(P),T,x)
def lnf(T,P,x,kind):
    rs=rootsOf(P,T,x)
    if not rs: return None
    r = rs[0] if kind=='vapor' else rs[-1]
    lp,Z=lnphi(T,x,r)
    return lp,r,len(rs)
def sumY(T,P,z,held):
    other='liquid' if held=='vapor' else 'vapor'
    lz=lnf(T,P,z,held)
    lp,rz,nr=lz
    d=[log(z[i])+lp[i] if z[i]>0 else None for i in range(2)]
    best=mpf(0); bestW=None
    # same composition: other root
    o=lnf(T,P,z,other)
    rsz=rootsOf(P,T,z)
    if len(rsz)>1:
        lo,ro,_=o
        g=lambda l: sum(z[i]*l[i] for i in range(2) if z[i]>0)
        best=exp(g(lp)-g(lo)); bestW=list(z)
    # trials from near each pure component
    for k in range(2):
        W=[mpf('1e-3'),mpf('1e-3')]; W[k]=mpf(1)
        for it in range(300):
            s=sum(W); w=[a/s for a in W]
            rs=rootsOf(P,T,w)
            r=rs[0] if other=='vapor' else rs[-1]
            lw,_=lnphi(T,w,r)
            Wn=[exp(d[i]-lw[i]) if d[i] is not None else mpf(0) for i in range(2)]
            if max(abs(Wn[i]-W[i]) for i in range(2))<mpf('1e-14'): W=Wn; break
            W=Wn
        s=sum(W); w=[a/s for a in W]
        trivial = max(abs(w[i]-z[i]) for i in range(2))<1e-4
        if not trivial and s>best: best=s; bestW=w
    return best,bestW,rz,nr

def saturation(T, guess):
    x=[0,1]
    def g(P):
        rs=roots(P,T,x)
        return lnphi(T,x,rs[0])[0][1]-lnphi(T,x,rs[-1])[0][1]
    return findroot(g,mpf(guess),tol=1e-20)

if __name__=='__main__':
    print('n-butane saturation at 300 K, Pa', mp.nstr(saturation(mpf(300), 2.6e5),12))
    print('n-butane saturation at 250 K, Pa', mp.nstr(saturation(mpf(250), 4e4),12))
    for T,P,z0,held in [(300,1e6,0,'vapor'),(300,2.6e5,0,'vapor'),(300,2.55e5,0,'vapor'),
                        (300,2.5e5,0,'liquid'),(300,2.65e5,0,'liquid'),
                        (250,5e4,0,'vapor'),(250,3.8e4,0,'vapor'),(250,3e4,0,'liquid'),
                        (250,4.1e4,0,'liquid'),
                        (300,2e6,0.7,'vapor'),(300,1e6,0.7,'vapor'),(300,9e5,0.7,'vapor'),
                        (300,3e6,0.2,'liquid'),(300,3.5e6,0.2,'liquid'),(300,4e6,0.2,'liquid'),
                        (300,1e7,0.2,'liquid'),(380,1e5,0,'liquid')]:
        z=[mpf(z0),1-mpf(z0)]
        b,w,rz,nr=sumY(mpf(T),mpf(P),z,held)
        print(T,P,z0,held,'rho',mp.nstr(rz,18),'sumY',mp.nstr(b,12),'W',w and [mp.nstr(a,6) for a in w])
