#include "escritorio/paginas/paginas.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtGlobal>
#include <algorithm>
#include <deque>
#include <iterator>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "escritorio/paginas/caja_campo.h"
#include "nucleo/reglas/campo.h"
#include "nucleo/caso/catalogo.h"
#include "nucleo/caso/marco.h"
#include "nucleo/reglas/formulario.h"

namespace cereza {

namespace {

// Una conexión a las reglas que dura lo que dura su dueño en la pantalla.
class Enganche : public QObject {
public:
    Enganche(Conexion conexion, QObject* dueno) : QObject(dueno), conexion_(std::move(conexion)) {}

private:
    Conexion conexion_;
};

// Medidas comunes, en píxeles: las cajas de montos y las angostas de los pares.
constexpr int kAlto = 20;
constexpr int kMonto = 86;
constexpr int kChico = 38;
constexpr int kAnio = 44;     // cajas de la grilla de años
constexpr int kRotuloAnios = 100;  // el rótulo de la grilla de años
constexpr int kSalida = 100;  // cajas de los indicadores
constexpr int kSinTope = 10000;

// Las columnas de la grilla de un grupo: el rótulo, la caja angosta y su
// unidad, la caja del monto y su unidad; lo que sobra de ancho, a la derecha.
constexpr int kColRotulo = 0;
constexpr int kColChico = 1;
constexpr int kColUnidadChico = 2;
constexpr int kColMonto = 3;
constexpr int kColUnidad = 4;
constexpr int kColSobra = 5;

const char* const kTitulos[] = {" Datos",
                                " Inversiones",
                                " Cálculo de costo de riego",
                                " Cálculo de costo antiheladas",
                                " Cálculo de costo de fertilización",
                                " Costos operativos",
                                " Costos financieros",
                                " Resultados"};

QString Texto(const char* s) { return QString::fromUtf8(s); }

// Los campos seguidos con el mismo título van en una misma fila: un campo
// solo, un par (la caja angosta y la del monto) o una fila de una grilla.
std::vector<std::span<const DefCampo>> Tramos(std::span<const DefCampo> campos) {
    std::vector<std::span<const DefCampo>> tramos;
    for (std::size_t desde = 0, hasta = 0; desde < campos.size(); desde = hasta) {
        while (hasta < campos.size() && std::string_view(campos[hasta].titulo) == campos[desde].titulo) ++hasta;
        tramos.push_back(campos.subspan(desde, hasta - desde));
    }
    return tramos;
}

bool Contiene(const GrupoCampos& grupo, ClaveCampo clave) {
    return std::ranges::any_of(grupo.campos, [clave](const DefCampo& d) { return Clave_De(d) == clave; });
}

QLabel* Nuevo_Rotulo(const QString& texto, QWidget* padre = nullptr) {
    auto* l = new QLabel(texto, padre);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// La unidad de un campo, en gris junto a su caja: "$/ha", "$/año", "%"…
QLabel* Nueva_Unidad(const DefCampo& def) {
    auto* l = Nuevo_Rotulo(QString::fromUtf8(def.unidad));
    l->setObjectName(QStringLiteral("unidad_%1_%2").arg(def.pagina).arg(def.indice));
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(0x5a, 0x5a, 0x5a));
    l->setPalette(p);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    l->setFont(f);
    return l;
}

// El rótulo chico que encabeza una columna de cajas ("%", "$", "Año 2" …).
QLabel* Nuevo_Encabezado(const QString& texto, Qt::Alignment al = Qt::AlignHCenter | Qt::AlignBottom) {
    auto* l = Nuevo_Rotulo(texto);
    l->setAlignment(al);
    return l;
}

// Un rótulo partido en renglones que pide el alto de su texto para el ancho
// que le tocó (las grillas y las cajas no siempre lo preguntan).
class RotuloPartido : public QLabel {
public:
    explicit RotuloPartido(const QString& texto) : QLabel(texto) {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        // heightForWidth() no sirve aquí: no baja del mínimo ya puesto.
        const QRect r = fontMetrics().boundingRect(contentsRect().adjusted(0, 0, 0, 10000), Qt::TextWordWrap, text());
        setMinimumHeight(r.height() + height() - contentsRect().height());
    }
};

// Un grupo titulado con su grilla: rótulo, caja angosta, caja de monto.
struct Grupo {
    QGroupBox* caja = nullptr;
    QGridLayout* grilla = nullptr;
    std::vector<QLabel*> rotulos;  // los de la columna 0, para igualar anchos
    std::vector<QLabel*> unidades_chicas, unidades;  // las de las dos columnas de unidades, ídem
    int fila = 0;
    bool pares = false;
};

QGridLayout* Nueva_Grilla(QWidget* dueno) {
    auto* g = new QGridLayout(dueno);
    g->setContentsMargins(6, 4, 6, 6);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(2);
    return g;
}

// Columnas lado a lado, pegadas a la izquierda.
QHBoxLayout* Fila_Columnas(const std::vector<QLayout*>& columnas) {
    auto* fila = new QHBoxLayout;
    fila->setSpacing(6);
    for (QLayout* c : columnas) fila->addLayout(c);
    fila->addStretch(1);
    return fila;
}

class Armador {
public:
    Armador(Formulario& formulario, Paginas& paginas) : f_(formulario), p_(paginas) {}

    CajaCampo* Caja(const DefCampo& def, int ancho, Qt::Alignment al = Qt::AlignRight | Qt::AlignVCenter) {
        Campo* campo = &f_.Campo_De(def);
        Q_ASSERT(!p_.cajas.contains(campo));
        auto* caja = new CajaCampo(*campo, f_);
        // Ancho para el número más grande que el campo puede tener con sentido,
        // escrito con su máscara: nada queda cortado a la vista.
        const char* mayor = campo->Tipo() == TipoCampo::Porcentaje          ? "100 %"
                            : campo->Tipo() == TipoCampo::PorcentajeDecimal ? "99,99 %"
                            : ancho < kMonto                               ? "99.999,99"
                                                                           : "99.999.999,99";
        const QMargins m = caja->textMargins();
        const int necesario = caja->fontMetrics().horizontalAdvance(QString::fromLatin1(mayor)) + m.left() +
                              m.right() + 2 * caja->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 6;
        caja->setFixedSize(std::max(ancho, necesario), kAlto);
        caja->setAlignment(al);
        p_.cajas.insert(campo, caja);
        return caja;
    }

    // La caja con su unidad a la derecha, pegadas: para las grillas, donde
    // la unidad va en la misma celda que la caja.
    QHBoxLayout* Caja_Con_Unidad(const DefCampo& def, int ancho, Qt::Alignment al = Qt::AlignRight | Qt::AlignVCenter) {
        auto* par = new QHBoxLayout;
        par->setSpacing(3);
        par->addWidget(Caja(def, ancho, al));
        par->addWidget(Nueva_Unidad(def));
        par->addStretch(1);
        return par;
    }

    Grupo& Nuevo_Grupo(const QString& titulo) {
        Grupo& g = grupos_.emplace_back();
        g.caja = new QGroupBox(titulo);
        g.grilla = Nueva_Grilla(g.caja);
        return g;
    }

    // Una fila: el rótulo del campo y su caja de monto, con la caja angosta
    // (porcentaje o cantidad) delante si el tramo es un par.
    void Fila(Grupo& g, std::span<const DefCampo> tramo) {
        Q_ASSERT(tramo.size() == 1 || tramo.size() == 2);
        Rotulo(g, Texto(tramo.front().titulo));
        if (tramo.size() == 2) {
            g.grilla->addWidget(Caja(tramo.front(), kChico), g.fila, kColChico);
            g.unidades_chicas.push_back(Nueva_Unidad(tramo.front()));
            g.grilla->addWidget(g.unidades_chicas.back(), g.fila, kColUnidadChico);
            g.pares = true;
        }
        g.grilla->addWidget(Caja(tramo.back(), kMonto), g.fila, kColMonto, Qt::AlignLeft);
        g.unidades.push_back(Nueva_Unidad(tramo.back()));
        g.grilla->addWidget(g.unidades.back(), g.fila, kColUnidad);
        g.grilla->setColumnStretch(kColSobra, 1);  // lo que sobra de ancho, a la derecha de las cajas
        ++g.fila;
    }

    // Las filas de los campos, cada una con los rótulos de las columnas de
    // cajas delante si el catálogo los pone ahí.
    void Filas(Grupo& g, std::span<const DefCampo> campos) {
        for (const auto& tramo : Tramos(campos)) {
            if (const EncabezadoCajas* e = Encabezado_Antes_De(tramo.front()))
                Encabezado(g, Texto(e->chico), Texto(e->monto));
            Fila(g, tramo);
        }
    }

    // Un grupo del catálogo, con su título y sus filas.
    Grupo& Grupo_Con_Filas(const GrupoCampos& grupo) {
        Grupo& g = Nuevo_Grupo(Texto(grupo.titulo));
        Filas(g, grupo.campos);
        return g;
    }
    std::vector<Grupo*> Grupos_Con_Filas(std::span<const GrupoCampos> grupos) {
        std::vector<Grupo*> armados;
        for (const GrupoCampos& grupo : grupos) armados.push_back(&Grupo_Con_Filas(grupo));
        return armados;
    }

    void Rotulo(Grupo& g, const QString& texto) {
        auto* l = Nuevo_Rotulo(texto);
        g.grilla->addWidget(l, g.fila, kColRotulo);
        g.rotulos.push_back(l);
    }

    void Encabezado(Grupo& g, const QString& chico, const QString& monto) {
        g.grilla->addWidget(Nuevo_Encabezado(chico), g.fila, kColChico);
        g.grilla->addWidget(Nuevo_Encabezado(monto), g.fila, kColMonto);
        ++g.fila;
    }

    // Una columna de grupos, uno debajo del otro.
    QVBoxLayout* Columna(const std::vector<Grupo*>& grupos, int tope = kSinTope) {
        auto* caja = new QVBoxLayout;
        caja->setSpacing(espacio);
        for (Grupo* g : grupos) caja->addWidget(g->caja);
        caja->addStretch(1);
        Igualar(grupos, tope);
        return caja;
    }

    // Cuántos grupos seguidos van en una columna y el tope de ancho de sus rótulos.
    struct DefColumna {
        std::size_t grupos;
        int tope = kSinTope;
    };
    // Los grupos, en orden, en columnas lado a lado.
    QHBoxLayout* Columnas(const std::vector<Grupo*>& grupos, std::initializer_list<DefColumna> columnas) {
        std::vector<QLayout*> armadas;
        auto desde = grupos.begin();
        for (const DefColumna& c : columnas) {
            const auto hasta = desde + static_cast<std::ptrdiff_t>(c.grupos);
            armadas.push_back(Columna({desde, hasta}, c.tope));
            desde = hasta;
        }
        Q_ASSERT(desde == grupos.end());
        return Fila_Columnas(armadas);
    }

    // Los rótulos de una columna comparten ancho, para que las cajas queden a
    // plomo de arriba abajo; los que pasan del tope se parten en renglones.
    // Las unidades, igual: las cajas de montos siguen a plomo.
    static void Igualar(const std::vector<Grupo*>& grupos, int tope) {
        int ancho = 0, unidad_chica = 0, unidad = 0;
        bool pares = false;
        for (const Grupo* g : grupos) {
            for (const QLabel* l : g->rotulos) ancho = std::max(ancho, std::min(tope, l->sizeHint().width()));
            for (const QLabel* l : g->unidades_chicas) unidad_chica = std::max(unidad_chica, l->sizeHint().width());
            for (const QLabel* l : g->unidades) unidad = std::max(unidad, l->sizeHint().width());
            pares = pares || g->pares;
        }
        for (Grupo* g : grupos) {
            for (QLabel* l : g->rotulos) Fijar_Ancho(l, ancho);
            if (pares) {
                g->grilla->setColumnMinimumWidth(kColChico, kChico);
                g->grilla->setColumnMinimumWidth(kColUnidadChico, unidad_chica);
            }
            g->grilla->setColumnMinimumWidth(kColUnidad, unidad);
        }
    }

    static void Fijar_Ancho(QLabel* l, int ancho) {
        const bool partir = l->sizeHint().width() > ancho;
        l->setFixedWidth(ancho);
        if (partir) {
            l->setWordWrap(true);
            l->setFixedHeight(l->heightForWidth(ancho));
        }
    }

    Formulario& f_;
    Paginas& p_;
    int espacio = 6;  // entre grupos de una columna

private:
    std::deque<Grupo> grupos_;
};

// El título de la página como franja de color arriba, y debajo el cuerpo.
QVBoxLayout* Preparar_Pagina(QWidget* pagina, int i) {
    auto* raiz = new QVBoxLayout(pagina);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    auto* titulo = Nuevo_Rotulo(Texto(kTitulos[i]));
    titulo->setObjectName(QStringLiteral("Label5_%1").arg(i));
    titulo->setFixedHeight(20);
    titulo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titulo->setStyleSheet(
        QStringLiteral("QLabel { background: #7a1f2b; color: white; font-weight: bold; padding-left: 2px; }"));
    raiz->addWidget(titulo);
    if (i == kPaginaResultados) {
        // Los resultados toman todo el lugar que les da la ventana: lo que
        // sobra va al gráfico y a su menú.
        auto* cuerpo = new QVBoxLayout;
        cuerpo->setContentsMargins(4, 4, 4, 4);
        cuerpo->setSpacing(6);
        raiz->addLayout(cuerpo, 1);
        return cuerpo;
    }
    // Las páginas de datos guardan su disposición, centrada en la ventana agrandada.
    auto* marco = new QWidget;
    marco->setObjectName(QStringLiteral("marco_pagina_%1").arg(i));
    marco->setFixedSize(kTamanoContenidoPagina);
    auto* cuerpo = new QVBoxLayout(marco);
    cuerpo->setContentsMargins(4, 4, 4, 4);
    cuerpo->setSpacing(6);
    raiz->addStretch(1);
    raiz->addWidget(marco, 0, Qt::AlignHCenter);
    raiz->addStretch(1);
    return cuerpo;
}

// En una fila debajo de "Plantas / ha": la pista del marco de plantación y el
// botón "Usar". Ocultos, no ocupan lugar. Un clic en "Usar" es un clic fuera
// del campo que se estaba escribiendo: ese campo se deja (y llega al modelo)
// antes de que las plantas del marco entren en el suyo.
void Armar_Pista_Marco(Armador& a, Grupo& g) {
    CajaCampo* plantas = a.p_.cajas.value(a.f_.Campo_En(kPlantasHectarea));
    int fila = 0, columna = 0, filas = 0, columnas = 0;
    g.grilla->getItemPosition(g.grilla->indexOf(plantas), &fila, &columna, &filas, &columnas);
    // Las filas de más abajo bajan una para hacerle lugar.
    struct Lugar {
        QLayoutItem* item;
        int fila, columna, filas, columnas;
    };
    std::vector<Lugar> debajo;
    for (int k = g.grilla->count() - 1; k >= 0; --k) {
        int f = 0, c = 0, fs = 0, cs = 0;
        g.grilla->getItemPosition(k, &f, &c, &fs, &cs);
        if (f > fila) debajo.push_back({g.grilla->takeAt(k), f, c, fs, cs});
    }
    for (const Lugar& l : debajo) g.grilla->addItem(l.item, l.fila + 1, l.columna, l.filas, l.columnas);
    ++g.fila;

    // La pista en la columna de los rótulos y "Usar" bajo la caja de las plantas.
    auto* pista = new RotuloPartido(QString());
    pista->setObjectName(QStringLiteral("pista_marco"));
    pista->setStyleSheet(QStringLiteral("QLabel { color: #7a1f2b; }"));
    auto* usar = new QPushButton(QStringLiteral("Usar"));
    usar->setObjectName(QStringLiteral("usar_marco"));
    usar->setFocusPolicy(Qt::NoFocus);
    usar->setFixedSize(plantas->width(), kAlto);
    usar->setToolTip(QStringLiteral("Poner esas plantas en \"Plantas / ha\""));
    g.grilla->addWidget(pista, fila + 1, kColRotulo);
    g.grilla->addWidget(usar, fila + 1, kColMonto, Qt::AlignLeft | Qt::AlignTop);
    pista->hide();
    usar->hide();
    QObject::connect(usar, &QPushButton::clicked, [&f = a.f_] { f.Usar_Marco(); });
    a.p_.pista_marco = pista;
    a.p_.usar_marco = usar;
}

void Pagina_Datos(Armador& a, int pagina, QWidget*, QVBoxLayout* cuerpo) {
    std::vector<Grupo*> grupos;
    Grupo* maquinaria = nullptr;
    for (const GrupoCampos& grupo : Grupos_Pagina(pagina)) {
        Grupo& g = a.Grupo_Con_Filas(grupo);
        grupos.push_back(&g);
        if (Contiene(grupo, kPlantasHectarea)) Armar_Pista_Marco(a, g);
        if (!Contiene(grupo, kHoraMaquinaContratada)) continue;
        // Debajo de la hora contratada, la casilla y el costo de la maquinaria propia.
        auto* ch = new QCheckBox(QStringLiteral("Utiliza maquinaria propia"));
        ch->setObjectName(QStringLiteral("casilla_maquinaria"));
        g.grilla->addWidget(ch, g.fila++, kColRotulo, 1, kColSobra);
        a.Rotulo(g, QStringLiteral("Costo maquinaria propia"));
        auto* lb = new QLabel;
        lb->setObjectName(QStringLiteral("rotulo_costo_maquinaria"));
        lb->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        lb->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lb->setMargin(2);
        lb->setFixedSize(kMonto, kAlto);
        g.grilla->addWidget(lb, g.fila, kColMonto, Qt::AlignLeft);
        // El costo propio es lo que entra en la hora de máquina: la misma unidad.
        auto* unidad = Nueva_Unidad(*Buscar_Campo(kHoraMaquinaContratada));
        unidad->setObjectName(QStringLiteral("unidad_costo_maquinaria"));
        g.grilla->addWidget(unidad, g.fila++, kColUnidad);
        a.p_.casilla_maquinaria = ch;
        a.p_.rotulo_costo_maquinaria = lb;
        maquinaria = &g;
    }
    // Las dos columnas no llegan a la esquina de la ayuda: los rótulos más
    // largos se parten en renglones.
    cuerpo->addLayout(a.Columnas(grupos, {{3, 100}, {1, 150}}));
    // La casilla, más ancha que los rótulos, pasa también por las columnas de
    // la caja angosta, que en esta página están vacías: la grilla les da su
    // espacio, y los rótulos de su grupo lo devuelven para que las cajas sigan
    // a plomo con las de los otros grupos.
    if (maquinaria) {
        const int devolver = 2 * maquinaria->grilla->horizontalSpacing();
        for (QLabel* l : maquinaria->rotulos) Armador::Fijar_Ancho(l, l->width() - devolver);
    }
}

// "Inversiones en chacra": porcentaje de uso y monto de cada bien.
void Inversiones_En_Chacra(Armador& a, QTabWidget* sstab, const char* titulo, const std::vector<GrupoCampos>& grupos) {
    auto* chacra = new QWidget;
    chacra->setObjectName(QStringLiteral("SSTab1_0"));
    sstab->addTab(chacra, Texto(titulo));
    auto* caja0 = new QVBoxLayout(chacra);
    caja0->setContentsMargins(4, 2, 4, 4);
    caja0->setSpacing(2);
    auto* rotulo = Nuevo_Rotulo(QStringLiteral(" Inversiones en chacra ($)"));
    rotulo->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: #7a1f2b; }"));
    caja0->addWidget(rotulo);

    const auto g = a.Grupos_Con_Filas(grupos);

    // La nota va al costado, arriba: abajo a la derecha está la ayuda.
    auto* nota = new RotuloPartido(QStringLiteral(
        "(*) En caso de utilizar el bien compartido por otra actividad o en tiempo parcial, colocar el valor "
        "proporcional al tiempo o espacio utilizado para la actividad cerecera."));
    nota->setObjectName(QStringLiteral("nota_inversiones"));
    a.espacio = 4;
    auto* fila = a.Columnas(g, {{3}, {2}});
    a.espacio = 6;
    auto* costado = new QVBoxLayout;
    costado->setContentsMargins(4, 0, 0, 0);
    costado->addWidget(nota);
    costado->addStretch(1);
    fila->insertLayout(fila->count() - 1, costado, 1);  // la nota toma el ancho que sobra
    fila->setStretch(fila->count() - 1, 0);
    caja0->addLayout(fila);
    caja0->addStretch(1);
}

void Otras_Inversiones(Armador& a, QTabWidget* sstab, const char* titulo, const std::vector<GrupoCampos>& grupos) {
    auto* otras = new QWidget;
    otras->setObjectName(QStringLiteral("SSTab1_1"));
    sstab->addTab(otras, Texto(titulo));
    auto* caja1 = new QVBoxLayout(otras);
    caja1->setContentsMargins(4, 4, 4, 4);
    caja1->addLayout(a.Columnas(a.Grupos_Con_Filas(grupos), {{2}, {1}}));
    caja1->addStretch(1);
}

void Pagina_Inversiones(Armador& a, int pagina, QWidget* hoja, QVBoxLayout* cuerpo) {
    auto* sstab = new QTabWidget(hoja);
    sstab->setObjectName(QStringLiteral("subpaginas_inversiones"));
    sstab->setFocusPolicy(Qt::ClickFocus);
    sstab->tabBar()->setFocusPolicy(Qt::ClickFocus);
    cuerpo->addWidget(sstab, 1);
    a.p_.subpaginas_inversiones = sstab;

    // Cada solapa interna, con los grupos que empiezan en ella.
    using ArmarSubpagina = void (*)(Armador&, QTabWidget*, const char*, const std::vector<GrupoCampos>&);
    constexpr ArmarSubpagina kArmadosSubpaginas[] = {Inversiones_En_Chacra, Otras_Inversiones};
    const auto subpaginas = Subpaginas(pagina);
    Q_ASSERT(subpaginas.size() == std::size(kArmadosSubpaginas));
    std::vector<std::vector<GrupoCampos>> grupos(subpaginas.size());
    for (const GrupoCampos& grupo : Grupos_Pagina(pagina))
        grupos[static_cast<std::size_t>(Subpagina(grupo.campos.front()))].push_back(grupo);
    for (std::size_t k = 0; k < subpaginas.size(); ++k)
        kArmadosSubpaginas[k](a, sstab, subpaginas[k].titulo, grupos[k]);
}

void Pagina_Riego(Armador& a, int pagina, QWidget*, QVBoxLayout* cuerpo) {
    cuerpo->addLayout(a.Columnas(a.Grupos_Con_Filas(Grupos_Pagina(pagina)), {{2}, {2}}));
}

void Pagina_Antiheladas(Armador& a, int pagina, QWidget*, QVBoxLayout* cuerpo) {
    const auto grupos = Grupos_Pagina(pagina);
    Q_ASSERT(grupos.size() == 2);
    Grupo& modulo = a.Grupo_Con_Filas(grupos.front());

    // Un grupo con dos columnas de campos: los siete primeros a la izquierda.
    constexpr std::size_t kIzquierda = 7;
    const GrupoCampos& partido = grupos.back();
    auto* caja = new QGroupBox(Texto(partido.titulo));
    auto* fila = new QHBoxLayout(caja);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(10);
    Grupo izquierda, derecha;
    for (Grupo* g : {&izquierda, &derecha}) {
        g->caja = caja;
        g->grilla = Nueva_Grilla(nullptr);
        fila->addLayout(g->grilla);
    }
    fila->addStretch(1);
    a.Filas(izquierda, partido.campos.first(kIzquierda));
    a.Filas(derecha, partido.campos.subspan(kIzquierda));
    izquierda.grilla->setRowStretch(izquierda.fila, 1);
    derecha.grilla->setRowStretch(derecha.fila, 1);
    Armador::Igualar({&modulo, &izquierda}, kSinTope);
    Armador::Igualar({&derecha}, kSinTope);

    auto* columna = new QVBoxLayout;
    columna->setSpacing(6);
    auto* arriba = new QHBoxLayout;
    arriba->addWidget(modulo.caja);
    arriba->addStretch(1);
    columna->addLayout(arriba);
    columna->addWidget(caja);
    columna->addStretch(1);
    cuerpo->addLayout(Fila_Columnas({columna}));
}

void Pagina_Fertilizacion(Armador& a, int pagina, QWidget*, QVBoxLayout* cuerpo) {
    // Los grupos que habilita el método de preplantación van cada uno en su
    // marco, con el botón del método (el título del grupo) encima, fuera del
    // marco: el marco se apaga, el botón no.
    const auto grupos = Grupos_Pagina(pagina);
    const auto metodo_de = [](const GrupoCampos& grupo) {
        const Habilitacion* h = Habilitacion_De(grupo.campos.front());
        return h && h->eleccion == Eleccion::Metodo_Preplantacion ? h->valor : -1;
    };
    Grupo& metodo = a.Nuevo_Grupo(QStringLiteral(" Método de fertilización inicial"));
    Grupo marcos[std::extent_v<decltype(Paginas::marcos_metodo)>];
    for (const GrupoCampos& grupo : grupos) {
        const int m = metodo_de(grupo);
        if (m < 0) continue;
        Q_ASSERT(m < static_cast<int>(std::size(marcos)));
        auto* op = new QRadioButton(Texto(grupo.titulo));
        op->setObjectName(QStringLiteral("Op_ferti_%1").arg(m));
        op->setAutoExclusive(false);  // "ninguno elegido" es un estado válido
        auto* marco = new QGroupBox;
        marco->setObjectName(QStringLiteral("fr_ferti_%1").arg(m));
        marco->setEnabled(false);
        Grupo& g = marcos[m];
        g.caja = marco;
        g.grilla = Nueva_Grilla(marco);
        g.grilla->setContentsMargins(8, 4, 8, 4);
        a.Filas(g, grupo.campos);
        metodo.grilla->addWidget(op, metodo.fila++, 0, 1, 4);
        metodo.grilla->addWidget(marco, metodo.fila++, 0, 1, 4);
        a.p_.opciones_metodo[m] = op;
        a.p_.marcos_metodo[m] = marco;
    }
    std::vector<Grupo*> de_marcos;
    for (Grupo& g : marcos) de_marcos.push_back(&g);
    Armador::Igualar(de_marcos, kSinTope);

    std::vector<Grupo*> otros;
    for (const GrupoCampos& grupo : grupos)
        if (metodo_de(grupo) < 0) otros.push_back(&a.Grupo_Con_Filas(grupo));
    cuerpo->addLayout(Fila_Columnas({a.Columna({&metodo}), a.Columna(otros)}));
}

void Pagina_Operativos(Armador& a, int pagina, QWidget*, QVBoxLayout* cuerpo) {
    // El primer grupo es la capacidad productiva de cada año: una grilla de
    // años, diez por renglón, con el rótulo a la izquierda.
    constexpr std::size_t kAniosPorRenglon = 10;
    const auto grupos = Grupos_Pagina(pagina);
    const GrupoCampos& anios = grupos.front();
    Grupo& produccion = a.Nuevo_Grupo(Texto(anios.titulo));
    // El rótulo en renglones angostos: le deja el ancho a la unidad de cada caja.
    auto* rotulo = Nuevo_Rotulo(Texto(anios.campos.front().titulo));
    Armador::Fijar_Ancho(rotulo, kRotuloAnios);
    produccion.grilla->addWidget(rotulo, 0, 0, 4, 1, Qt::AlignVCenter);
    for (std::size_t k = 0; k < anios.campos.size(); ++k) {
        const int anio = static_cast<int>(k) + 1;
        const int fila = 2 * static_cast<int>(k / kAniosPorRenglon);
        const int col = 1 + static_cast<int>(k % kAniosPorRenglon);
        auto* lb = Nuevo_Encabezado(anio == 1 ? QStringLiteral("Año1") : QStringLiteral("Año %1").arg(anio));
        lb->setObjectName(QStringLiteral("lb_año_%1").arg(anio));
        lb->setFixedWidth(kAnio);  // sobre la caja, no sobre la caja y su unidad
        produccion.grilla->addWidget(lb, fila, col, Qt::AlignLeft | Qt::AlignBottom);
        produccion.grilla->addLayout(a.Caja_Con_Unidad(anios.campos[k], kAnio, Qt::AlignHCenter), fila + 1, col);
    }
    produccion.grilla->setColumnStretch(kAniosPorRenglon + 1, 1);
    cuerpo->addWidget(produccion.caja);

    const auto g = a.Grupos_Con_Filas(std::span(grupos).subspan(1));
    cuerpo->addLayout(a.Columnas(g, {{3, 100}, {3, 100}, {2, 112}}), 1);
}

void Pagina_Financieros(Armador& a, int pagina, QWidget*, QVBoxLayout* cuerpo) {
    // Un préstamo por renglón: sus campos llevan el título del renglón.
    const auto grupos = Grupos_Pagina(pagina);
    Q_ASSERT(grupos.size() == 1);
    Grupo& fin = a.Nuevo_Grupo(Texto(grupos.front().titulo));
    const int anchos[] = {kMonto, 60, 60, 78};
    static_assert(std::size(anchos) == std::size(kColumnasPrestamo));
    for (int c = 0; c < 4; ++c) fin.grilla->addWidget(Nuevo_Encabezado(Texto(kColumnasPrestamo[c])), 0, c + 1);
    int r = 0;
    for (const auto& prestamo : Tramos(grupos.front().campos)) {
        Q_ASSERT(prestamo.size() == std::size(kColumnasPrestamo));
        ++r;
        fin.grilla->addWidget(Nuevo_Rotulo(Texto(prestamo.front().titulo)), r, 0);
        for (int c = 0; c < 4; ++c)
            fin.grilla->addLayout(a.Caja_Con_Unidad(prestamo[static_cast<std::size_t>(c)], anchos[c]), r, c + 1);
    }
    fin.grilla->setColumnStretch(5, 1);
    auto* arriba = new QHBoxLayout;
    arriba->addWidget(fin.caja);
    arriba->addStretch(1);
    cuerpo->addLayout(arriba);
    cuerpo->addStretch(1);
}

QLineEdit* Nueva_Salida(int indice, Qt::Alignment al) {
    auto* s = new QLineEdit;
    s->setObjectName(QStringLiteral("salida_%1").arg(indice));
    s->setReadOnly(true);
    s->setFocusPolicy(Qt::NoFocus);
    s->setContextMenuPolicy(Qt::NoContextMenu);
    s->setAlignment(al | Qt::AlignVCenter);
    s->setFixedSize(kSalida, kAlto);
    QPalette p = s->palette();
    p.setColor(QPalette::Base, QColor(0xee, 0xee, 0xee));
    s->setPalette(p);
    return s;
}

void Pagina_Resultados(Armador& a, int pagina, QWidget*, QVBoxLayout* cuerpo) {
    cuerpo->setContentsMargins(4, 2, 4, 2);
    cuerpo->setSpacing(4);
    auto* tira = new QHBoxLayout;
    tira->setSpacing(8);

    // La tasa de descuento sobre la inversión total, a la altura de las filas
    // de los grupos (el margen de arriba se ajusta al armar el primero).
    auto* tasa = new QGridLayout;
    tasa->setHorizontalSpacing(6);
    tasa->setVerticalSpacing(1);
    const auto campos = Campos_Pagina(pagina);
    Q_ASSERT(campos.size() == 1);
    tasa->addWidget(Nuevo_Rotulo(Texto(campos.front().titulo)), 0, 0, 1, 2);
    tasa->addLayout(a.Caja_Con_Unidad(campos.front(), 60), 1, 0, 1, 2, Qt::AlignLeft);
    tasa->addWidget(Nuevo_Rotulo(QStringLiteral(" ")), 2, 0);  // la fila de los rótulos de abajo
    a.p_.salidas[1] = Nueva_Salida(1, Qt::AlignRight);
    tasa->addWidget(Nuevo_Rotulo(QStringLiteral("Inversión total")), 3, 0);
    tasa->addWidget(a.p_.salidas[1], 3, 1);
    a.p_.nota_tasa = new QLabel;
    a.p_.nota_tasa->setObjectName(QStringLiteral("nota_tasa"));
    a.p_.nota_tasa->setWordWrap(true);
    a.p_.nota_tasa->setStyleSheet(QStringLiteral("color: #800000;"));
    // Toma el ancho de la columna, sin ensancharla: aparecer no corre los indicadores.
    a.p_.nota_tasa->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    tasa->addWidget(a.p_.nota_tasa, 4, 0, 1, 2, Qt::AlignTop);
    tasa->setRowStretch(4, 1);
    tira->addLayout(tasa);

    // Los dos grupos de indicadores, con los rótulos sobre las cajas.
    struct Indicador {
        const char* rotulo;
        int sin, con;
        Qt::Alignment al;
        const char* explicacion = nullptr;  // al dejar el puntero sobre la caja
    };
    // El monto de la máxima exposición va debajo de su año.
    const Indicador indicadores[] = {{"TIR", 2, 4, Qt::AlignRight},
                                     {"Valor Actual Neto", 3, 5, Qt::AlignRight},
                                     {"Recupero inversión", 6, 7, Qt::AlignHCenter},
                                     {"Máxima exposición", 8, 9, Qt::AlignHCenter},
                                     {"Renta anual equiv.", 12, 13, Qt::AlignRight,
                                      "Renta anual equivalente: el VAN repartido en partes iguales en los 20 años, "
                                      "a la tasa de descuento."},
                                     {"Monto máx. exposición", 10, 11, Qt::AlignRight,
                                      "Monto de la máxima exposición: el beneficio acumulado más bajo, en el año "
                                      "de la máxima exposición."}};
    for (int con = 0; con < 2; ++con) {
        // Grupo plano y de márgenes cortos, para dejarle alto al menú de abajo.
        auto* grupo = new QGroupBox(con ? QStringLiteral("Con financiamiento") : QStringLiteral("Sin financiamiento"));
        grupo->setObjectName(con ? QStringLiteral("grupo_con_financiamiento")
                                 : QStringLiteral("grupo_sin_financiamiento"));
        grupo->setFlat(true);
        auto* g = Nueva_Grilla(grupo);
        g->setContentsMargins(2, 2, 2, 0);
        g->setHorizontalSpacing(10);
        g->setVerticalSpacing(1);
        if (!con) tasa->setContentsMargins(4, grupo->contentsMargins().top() + 2, 4, 0);
        for (int k = 0; k < static_cast<int>(std::size(indicadores)); ++k) {
            const Indicador& ind = indicadores[k];
            const int indice = con ? ind.con : ind.sin;
            a.p_.salidas[indice] = Nueva_Salida(indice, ind.al);
            if (ind.explicacion) {
                // La ventana vuelve a ella cuando la caja no tiene nada que explicar.
                a.p_.salidas[indice]->setProperty("explicacion", Texto(ind.explicacion));
                a.p_.salidas[indice]->setToolTip(Texto(ind.explicacion));
            }
            g->addWidget(Nuevo_Rotulo(Texto(ind.rotulo)), (k / 2) * 2, k % 2);
            g->addWidget(a.p_.salidas[indice], (k / 2) * 2 + 1, k % 2);
        }
        tira->addWidget(grupo, 0, Qt::AlignTop);
    }
    tira->addStretch(1);
    cuerpo->addLayout(tira);

    // Debajo: el menú de resultados a la izquierda y el gráfico a la derecha.
    auto* abajo = new QHBoxLayout;
    abajo->setSpacing(6);
    for (QWidget** lugar : {&a.p_.lugar_tira_resultados, &a.p_.lugar_grafico}) {
        *lugar = new QWidget;
        auto* l = new QVBoxLayout(*lugar);
        l->setContentsMargins(0, 0, 0, 0);
    }
    a.p_.lugar_tira_resultados->setObjectName(QStringLiteral("lugar_tira_resultados"));
    a.p_.lugar_tira_resultados->setFixedWidth(193);
    a.p_.lugar_grafico->setObjectName(QStringLiteral("lugar_grafico"));
    a.p_.lugar_grafico->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    abajo->addWidget(a.p_.lugar_tira_resultados);
    abajo->addWidget(a.p_.lugar_grafico, 1);
    cuerpo->addLayout(abajo, 1);
}

// Cómo se arma cada página, en el orden de las solapas.
using ArmarPagina = void (*)(Armador&, int pagina, QWidget* hoja, QVBoxLayout* cuerpo);
constexpr ArmarPagina kArmados[] = {Pagina_Datos,         Pagina_Inversiones, Pagina_Riego,       Pagina_Antiheladas,
                                    Pagina_Fertilizacion, Pagina_Operativos,  Pagina_Financieros, Pagina_Resultados};
static_assert(std::size(kArmados) == std::size(kTitulosPaginas));
static_assert(std::size(kTitulos) == std::size(kTitulosPaginas));

}  // namespace

Paginas Crear_Paginas(Formulario& formulario, QTabWidget* solapas) {
    Paginas p;
    Armador a(formulario, p);
    constexpr int kPaginas = static_cast<int>(std::size(kArmados));
    QWidget* hoja[kPaginas];
    QVBoxLayout* cuerpo[kPaginas];
    for (int i = 0; i < kPaginas; ++i) {
        hoja[i] = solapas->findChild<QWidget*>(QStringLiteral("pagina_%1").arg(i));
        Q_ASSERT(hoja[i]);
        cuerpo[i] = Preparar_Pagina(hoja[i], i);
    }
    for (int i = 0; i < kPaginas; ++i) kArmados[i](a, i, hoja[i], cuerpo[i]);
    for (const auto& campo : formulario.Campos())
        if (!p.cajas.contains(campo.get()))
            qWarning("Campo sin caja: página %d, índice %d", campo->Pagina(), campo->Indice());

    // La casilla y los botones solo avisan el clic; lo que muestran sale de las reglas.
    auto mostrar = [&formulario, ch = p.casilla_maquinaria, lb = p.rotulo_costo_maquinaria, op0 = p.opciones_metodo[0], op1 = p.opciones_metodo[1],
                    fr0 = p.marcos_metodo[0], fr1 = p.marcos_metodo[1], pista = p.pista_marco, usar = p.usar_marco] {
        lb->setText(QString::fromStdString(formulario.Costo_Maquinaria_Propia()));
        pista->setText(QString::fromStdString(formulario.Pista_Marco()));
        pista->setVisible(!formulario.Pista_Marco().empty());
        usar->setVisible(!formulario.Pista_Marco().empty());
        ch->setChecked(formulario.Maquinaria_Propia());
        op0->setChecked(formulario.Metodo_Preplantacion() == 0);
        op1->setChecked(formulario.Metodo_Preplantacion() == 1);
        fr0->setEnabled(formulario.Marco_Metodo(0));
        fr1->setEnabled(formulario.Marco_Metodo(1));
    };
    new Enganche(formulario.Estado_Cambiado.Conectar(mostrar), solapas);
    // Después de cada clic se vuelve a mostrar el estado, aunque las reglas no
    // avisen: un botón apretado dos veces no queda desmarcado.
    QObject::connect(p.casilla_maquinaria, &QCheckBox::clicked, [&formulario, mostrar](bool marcado) {
        formulario.Elegir_Maquinaria_Propia(marcado);
        mostrar();
    });
    for (int i = 0; i < 2; ++i)
        QObject::connect(p.opciones_metodo[i], &QRadioButton::clicked, [&formulario, mostrar, i] {
            formulario.Elegir_Metodo(i);
            mostrar();
        });
    mostrar();
    return p;
}

}  // namespace cereza
