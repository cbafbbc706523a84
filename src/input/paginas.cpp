/*
 * Builds the widgets of the eight form pages inside tab pages found by name, creating one
 * CajaCampo for each Campo taken from the Formulario. Crear_Paginas prepares each page with a
 * colored title strip, then calls one Pagina_* builder per page, all sharing one Armador. The
 * Armador creates and sizes field boxes, records them in Paginas::cajas, keeps the groups, and
 * gives the labels of each column one width. Grupo carries the grid and next free row that the row
 * helpers fill. Once the pages are built, fields without a box are logged, and the checkbox, radio
 * buttons, cost label and frames are refreshed from the form on each Estado_Cambiado and after
 * each click.
 */
#include "input/paginas.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtGlobal>
#include <algorithm>
#include <deque>
#include <vector>

#include "input/caja_campo.h"
#include "input/campo.h"
#include "caso/catalogo.h"
#include "input/formulario.h"

namespace cereza {

namespace {

// Medidas comunes, en píxeles: las cajas de montos y las angostas de los pares.
constexpr int kAlto = 20;
constexpr int kMonto = 86;
constexpr int kChico = 38;
constexpr int kAnio = 44;     // cajas de la grilla de años
constexpr int kSalida = 100;  // cajas de los indicadores
// A label-width cap larger than any label, so Igualar aligns those columns to their widest label
// without wrapping any of them.
constexpr int kSinTope = 10000;

// One title per page, indexed 0–7 by Preparar_Pagina; it must match the eight pages that
// Crear_Paginas builds.
const char* const kTitulos[] = {" Datos",
                                " Inversiones",
                                " Cálculo de costo de riego",
                                " Cálculo de costo antiheladas",
                                " Cálculo de costo de fertilización",
                                " Costos operativos",
                                " Costos financieros",
                                " Resultados"};

// Catalog strings are UTF-8 C strings; every title and group name goes through this conversion.
QString Texto(const char* s) { return QString::fromUtf8(s); }

// Every (page, index) requested here must exist in the catalog; Q_ASSERT checks this in debug
// builds.
const DefCampo& Def(int pagina, int indice) {
    const DefCampo* def = Buscar_Campo(pagina, indice);
    Q_ASSERT(def);
    return *def;
}

QString Titulo(int pagina, int indice) { return Texto(Def(pagina, indice).titulo); }
QString Grupo_De(int pagina, int indice) { return Texto(Def(pagina, indice).grupo); }

// Plain text format keeps catalog titles from being read as rich text, so characters such as <
// show literally.
QLabel* Nuevo_Rotulo(const QString& texto, QWidget* padre = nullptr) {
    auto* l = new QLabel(texto, padre);
    l->setTextFormat(Qt::PlainText);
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
    // Horizontal size is Ignored, so the layout may give it any width; vertical size is Fixed at
    // the minimum height that resizeEvent recomputes for that width.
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
    // Next free grid row; every helper that adds a row increments it.
    int fila = 0;
    // Set once any row puts a narrow box in column 1; Igualar then reserves that column in every
    // group of the column.
    bool pares = false;
};

// With an owner widget the grid becomes its layout; with nullptr, as in Pagina_Antiheladas, the
// caller must nest it in another layout.
QGridLayout* Nueva_Grilla(QWidget* dueno) {
    auto* g = new QGridLayout(dueno);
    g->setContentsMargins(8, 4, 8, 6);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(2);
    return g;
}

// Shared by all page builders: creates field boxes, registers them in Paginas::cajas, keeps the
// groups, and equalizes label widths per column.
class Armador {
public:
    Armador(Formulario& formulario, Paginas& paginas) : f_(formulario), p_(paginas) {}

    // Each field may get only one box; the assert fails on an unknown field or on a second box for
    // the same field.
    CajaCampo* Caja(int pagina, int indice, int ancho, Qt::Alignment al = Qt::AlignRight | Qt::AlignVCenter) {
        Campo* campo = f_.Campo_En(pagina, indice);
        Q_ASSERT(campo && !p_.cajas.contains(campo));
        auto* caja = new CajaCampo(*campo, f_);
        // Ancho para el número más grande que el campo puede tener con sentido,
        // escrito con su máscara: nada queda cortado a la vista.
        const char* mayor = campo->Tipo() == TipoCampo::Porcentaje          ? "100 %"
                            : campo->Tipo() == TipoCampo::PorcentajeDecimal ? "99,99 %"
                            : ancho < kMonto                               ? "99.999,99"
                                                                           : "99.999.999,99";
        // Percentage fields are measured on "100 %" or "99,99 %"; other fields on a five-digit
        // integer part when narrower than kMonto (kChico, kAnio, the financial columns) and on an
        // eight-digit one otherwise.
        const QMargins m = caja->textMargins();
        // Needed width is the advance of that sample plus text margins, the frame on both sides
        // and 6 px of slack; the requested ancho only acts as a minimum, and the height is always
        // kAlto.
        const int necesario = caja->fontMetrics().horizontalAdvance(QString::fromLatin1(mayor)) + m.left() +
                              m.right() + 2 * caja->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 6;
        caja->setFixedSize(std::max(ancho, necesario), kAlto);
        caja->setAlignment(al);
        // Crear_Paginas later logs every form field missing from this map.
        p_.cajas.insert(campo, caja);
        return caja;
    }

    // Groups live in a deque so the references returned here stay valid as more groups are added;
    // a vector could reallocate and leave the builders' Grupo& dangling.
    Grupo& Nuevo_Grupo(const QString& titulo) {
        Grupo& g = grupos_.emplace_back();
        g.caja = new QGroupBox(titulo);
        g.grilla = Nueva_Grilla(g.caja);
        return g;
    }

    // Una fila: el rótulo del campo y su caja de monto, con la caja angosta
    // (porcentaje o cantidad) delante si `chico` no es -1.
    void Fila(Grupo& g, int pagina, int chico, int monto, int ancho = kMonto) {
        // Columns are fixed: 0 label, 1 narrow box, 2 amount box, 3 stretch. The label takes the
        // narrow field's title when there is one, else the amount field's.
        Rotulo(g, Titulo(pagina, chico >= 0 ? chico : monto));
        if (chico >= 0) {
            g.grilla->addWidget(Caja(pagina, chico, kChico), g.fila, 1);
            g.pares = true;
        }
        g.grilla->addWidget(Caja(pagina, monto, ancho), g.fila, 2, Qt::AlignLeft);
        g.grilla->setColumnStretch(3, 1);  // lo que sobra de ancho, a la derecha de las cajas
        ++g.fila;
    }

    // Labels go into rotulos so Igualar can fix their width; headers and other labels added
    // straight to the grid stay out of it.
    void Rotulo(Grupo& g, const QString& texto) {
        auto* l = Nuevo_Rotulo(texto);
        g.grilla->addWidget(l, g.fila, 0);
        g.rotulos.push_back(l);
    }

    // Takes a whole row with column 0 empty, so the headers sit above the narrow and amount boxes
    // of the rows below.
    void Encabezado(Grupo& g, const QString& chico, const QString& monto) {
        g.grilla->addWidget(Nuevo_Encabezado(chico), g.fila, 1);
        g.grilla->addWidget(Nuevo_Encabezado(monto), g.fila, 2);
        ++g.fila;
    }

    // Una columna de grupos, uno debajo del otro.
    QVBoxLayout* Columna(std::initializer_list<Grupo*> grupos, int tope = kSinTope) {
        // espacio is read at call time, and Igualar runs before returning, so every group must be
        // fully filled before Columna is called.
        auto* caja = new QVBoxLayout;
        caja->setSpacing(espacio);
        for (Grupo* g : grupos) caja->addWidget(g->caja);
        caja->addStretch(1);
        Igualar(std::vector<Grupo*>(grupos), tope);
        return caja;
    }

    // Los rótulos de una columna comparten ancho, para que las cajas queden a
    // plomo de arriba abajo; los que pasan del tope se parten en renglones.
    static void Igualar(const std::vector<Grupo*>& grupos, int tope) {
        // ancho is the widest label hint capped at tope; hints of 120 and 180 with tope 150 give
        // 150, and only the 180 label wraps. With no labels ancho stays 0.
        int ancho = 0;
        bool pares = false;
        for (const Grupo* g : grupos) {
            for (const QLabel* l : g->rotulos) ancho = std::max(ancho, std::min(tope, l->sizeHint().width()));
            pares = pares || g->pares;
        }
        for (Grupo* g : grupos) {
            for (QLabel* l : g->rotulos) Fijar_Ancho(l, ancho);
            // If any group has pairs, every group of the column reserves kChico in column 1, so
            // the amount boxes line up even in groups without a narrow box.
            if (pares) g->grilla->setColumnMinimumWidth(1, kChico);
        }
    }

    static void Fijar_Ancho(QLabel* l, int ancho) {
        // Wrapping is decided from the single-line hint; the fixed height from heightForWidth
        // makes the grid row tall enough for the wrapped lines.
        const bool partir = l->sizeHint().width() > ancho;
        l->setFixedWidth(ancho);
        if (partir) {
            l->setWordWrap(true);
            l->setFixedHeight(l->heightForWidth(ancho));
        }
    }

    // Public so the page builders can reach the form and Paginas directly and can change espacio
    // around a Columna call.
    Formulario& f_;
    Paginas& p_;
    int espacio = 6;  // entre grupos de una columna

private:
    std::deque<Grupo> grupos_;
};

// El título de la página como franja de color arriba, y debajo el cuerpo.
QVBoxLayout* Preparar_Pagina(QWidget* pagina, int i) {
    // Zero margins let the title strip span the page; the body gets stretch 1 so it takes all the
    // height below the 20 px strip.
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
    auto* cuerpo = new QVBoxLayout;
    cuerpo->setContentsMargins(4, 4, 4, 4);
    cuerpo->setSpacing(6);
    raiz->addLayout(cuerpo, 1);
    return cuerpo;
}

// Columnas lado a lado, pegadas a la izquierda.
QHBoxLayout* Fila_Columnas(std::initializer_list<QLayout*> columnas) {
    // The trailing stretch keeps the columns at their natural width and pushed left;
    // Pagina_Inversiones relies on it being the last item.
    auto* fila = new QHBoxLayout;
    fila->setSpacing(6);
    for (QLayout* c : columnas) fila->addLayout(c);
    fila->addStretch(1);
    return fila;
}

void Pagina_Datos(Armador& a, QVBoxLayout* cuerpo) {
    // Page 0 fields 0–22 as single amount rows, each group titled with the catalog group of its
    // first field.
    Grupo& modulo = a.Nuevo_Grupo(Grupo_De(0, 0));
    for (int i = 0; i <= 4; ++i) a.Fila(modulo, 0, -1, i);
    Grupo& productos = a.Nuevo_Grupo(Grupo_De(0, 5));
    for (int i = 5; i <= 7; ++i) a.Fila(productos, 0, -1, i);

    Grupo& maquinaria = a.Nuevo_Grupo(Grupo_De(0, 8));
    a.Fila(maquinaria, 0, -1, 8);
    // The checkbox and the framed cost label are plain widgets, not fields; both are refreshed
    // from the form by mostrar in Crear_Paginas.
    auto* ch = new QCheckBox(QStringLiteral("Utiliza maquinaria propia"));
    ch->setObjectName(QStringLiteral("casilla_maquinaria"));
    maquinaria.grilla->addWidget(ch, maquinaria.fila++, 0);
    a.Rotulo(maquinaria, QStringLiteral("Costo maquinaria propia"));
    auto* lb = new QLabel;
    lb->setObjectName(QStringLiteral("rotulo_costo_maquinaria"));
    lb->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    lb->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lb->setMargin(2);
    // Sized like an amount box so it lines up with the column 2 boxes above it.
    lb->setFixedSize(kMonto, kAlto);
    maquinaria.grilla->addWidget(lb, maquinaria.fila++, 2, Qt::AlignLeft);
    a.p_.casilla_maquinaria = ch;
    a.p_.rotulo_costo_maquinaria = lb;

    Grupo& insumos = a.Nuevo_Grupo(Grupo_De(0, 9));
    for (int i = 9; i <= 22; ++i) a.Fila(insumos, 0, -1, i);

    // La columna derecha no llega a la esquina de la ayuda: el rótulo más largo se parte.
    cuerpo->addLayout(Fila_Columnas({a.Columna({&modulo, &productos, &maquinaria}), a.Columna({&insumos}, 150)}));
}

void Pagina_Inversiones(Armador& a, QWidget* pagina, QVBoxLayout* cuerpo) {
    // The sub-tabs take focus only by click, in line with field boxes that ignore Tab.
    auto* sstab = new QTabWidget(pagina);
    sstab->setObjectName(QStringLiteral("subpaginas_inversiones"));
    sstab->setFocusPolicy(Qt::ClickFocus);
    sstab->tabBar()->setFocusPolicy(Qt::ClickFocus);
    cuerpo->addWidget(sstab, 1);
    a.p_.subpaginas_inversiones = sstab;

    // "Inversiones en chacra": porcentaje de uso y monto de cada bien.
    auto* chacra = new QWidget;
    chacra->setObjectName(QStringLiteral("SSTab1_0"));
    sstab->addTab(chacra, QStringLiteral("Inversiones en chacra"));
    auto* caja0 = new QVBoxLayout(chacra);
    caja0->setContentsMargins(4, 2, 4, 4);
    caja0->setSpacing(2);
    auto* titulo = Nuevo_Rotulo(QStringLiteral(" Inversiones en chacra ($)"));
    titulo->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: #7a1f2b; }"));
    caja0->addWidget(titulo);

    // Pairs are an odd percentage field and the following amount: the loops step by 2, so equipo
    // holds (3,4)…(11,12) and maquinaria (21,22)…(33,34), covering indices 0–38 of page 1 on this
    // sub-tab.
    Grupo& mejoras = a.Nuevo_Grupo(Grupo_De(1, 0));
    a.Encabezado(mejoras, QStringLiteral("%"), QStringLiteral("$"));
    a.Fila(mejoras, 1, -1, 0);
    a.Fila(mejoras, 1, 1, 2);
    Grupo& equipo = a.Nuevo_Grupo(Grupo_De(1, 3));
    for (int i = 3; i <= 11; i += 2) a.Fila(equipo, 1, i, i + 1);
    Grupo& oficina = a.Nuevo_Grupo(Grupo_De(1, 13));
    for (int i = 13; i <= 19; i += 2) a.Fila(oficina, 1, i, i + 1);
    Grupo& maquinaria = a.Nuevo_Grupo(Grupo_De(1, 21));
    a.Encabezado(maquinaria, QStringLiteral("%"), QStringLiteral("$"));
    for (int i = 21; i <= 33; i += 2) a.Fila(maquinaria, 1, i, i + 1);
    Grupo& edilicios = a.Nuevo_Grupo(Grupo_De(1, 35));
    for (int i = 35; i <= 37; i += 2) a.Fila(edilicios, 1, i, i + 1);

    // La nota va al costado, arriba: abajo a la derecha está la ayuda.
    auto* nota = new RotuloPartido(QStringLiteral(
        "(*) En caso de utilizar el bien compartido por otra actividad o en tiempo parcial, colocar el valor "
        "proporcional al tiempo o espacio utilizado para la actividad cerecera."));
    nota->setObjectName(QStringLiteral("nota_inversiones"));
    // Tighter spacing only for the two chacra columns; it is reset to 6 before any later Columna
    // call.
    a.espacio = 4;
    auto* fila = Fila_Columnas({a.Columna({&mejoras, &equipo, &oficina}), a.Columna({&maquinaria, &edilicios})});
    a.espacio = 6;
    auto* costado = new QVBoxLayout;
    costado->setContentsMargins(4, 0, 0, 0);
    costado->addWidget(nota);
    costado->addStretch(1);
    // Inserted before the trailing stretch of Fila_Columnas, whose factor the next line zeroes;
    // with two columns the row then holds four items and index 3 is that stretch.
    fila->insertLayout(fila->count() - 1, costado, 1);  // la nota toma el ancho que sobra
    fila->setStretch(fila->count() - 1, 0);
    caja0->addLayout(fila);
    caja0->addStretch(1);

    // "Otras inversiones".
    auto* otras = new QWidget;
    otras->setObjectName(QStringLiteral("SSTab1_1"));
    sstab->addTab(otras, QStringLiteral("Otras inversiones"));
    auto* caja1 = new QVBoxLayout(otras);
    caja1->setContentsMargins(4, 4, 4, 4);
    Grupo& conduccion = a.Nuevo_Grupo(Grupo_De(1, 39));
    // Indices 39–50 of page 1 go on the second sub-tab, with (43,44) and (45,46) as percentage and
    // amount pairs.
    for (int i = 39; i <= 42; ++i) a.Fila(conduccion, 1, -1, i);
    Grupo& comerciales = a.Nuevo_Grupo(Grupo_De(1, 43));
    a.Encabezado(comerciales, QStringLiteral("%"), QStringLiteral("$"));
    for (int i = 43; i <= 45; i += 2) a.Fila(comerciales, 1, i, i + 1);
    Grupo& intangibles = a.Nuevo_Grupo(Grupo_De(1, 47));
    for (int i = 47; i <= 50; ++i) a.Fila(intangibles, 1, -1, i);
    caja1->addLayout(Fila_Columnas({a.Columna({&conduccion, &comerciales}), a.Columna({&intangibles})}));
    caja1->addStretch(1);
}

void Pagina_Riego(Armador& a, QVBoxLayout* cuerpo) {
    // Page 2: pairs (2,3)…(18,19) are quantity and unit price under the headers, with single rows
    // for 0, 1, 20 and 21–29.
    Grupo& detalle = a.Nuevo_Grupo(Grupo_De(2, 0));
    a.Fila(detalle, 2, -1, 0);
    Grupo& componentes = a.Nuevo_Grupo(Grupo_De(2, 1));
    a.Fila(componentes, 2, -1, 1);
    a.Encabezado(componentes, QStringLiteral("Cant."), QStringLiteral("$ unit."));
    for (int i = 2; i <= 18; i += 2) a.Fila(componentes, 2, i, i + 1);
    a.Fila(componentes, 2, -1, 20);
    Grupo& distribucion = a.Nuevo_Grupo(Grupo_De(2, 21));
    for (int i = 21; i <= 28; ++i) a.Fila(distribucion, 2, -1, i);
    Grupo& instalacion = a.Nuevo_Grupo(Grupo_De(2, 29));
    a.Fila(instalacion, 2, -1, 29);
    cuerpo->addLayout(
        Fila_Columnas({a.Columna({&detalle, &componentes}), a.Columna({&distribucion, &instalacion})}));
}

void Pagina_Antiheladas(Armador& a, QVBoxLayout* cuerpo) {
    Grupo& modulo = a.Nuevo_Grupo(Grupo_De(3, 0));
    a.Fila(modulo, 3, -1, 0);

    // Un grupo con dos columnas de campos: 1–7 y 8–12.
    auto* caja = new QGroupBox(Grupo_De(3, 1));
    auto* fila = new QHBoxLayout(caja);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(10);
    // Both halves share one QGroupBox; their grids have no owner and sit side by side in the box's
    // row layout. They can be locals because Igualar is applied to them here and nothing keeps
    // them afterwards.
    Grupo izquierda, derecha;
    for (Grupo* g : {&izquierda, &derecha}) {
        g->caja = caja;
        g->grilla = Nueva_Grilla(nullptr);
        fila->addLayout(g->grilla);
    }
    fila->addStretch(1);
    for (int i = 1; i <= 7; ++i) a.Fila(izquierda, 3, -1, i);
    for (int i = 8; i <= 12; ++i) a.Fila(derecha, 3, -1, i);
    // A stretch on the row after the last keeps the five-row right half top-aligned beside the
    // seven-row left half.
    izquierda.grilla->setRowStretch(izquierda.fila, 1);
    derecha.grilla->setRowStretch(derecha.fila, 1);
    // The left half shares its label width with the module group above it; the right half is
    // aligned only with itself.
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

void Pagina_Fertilizacion(Armador& a, QVBoxLayout* cuerpo) {
    // Cada botón encabeza su marco, fuera de él: el marco se apaga, el botón no.
    Grupo& metodo = a.Nuevo_Grupo(QStringLiteral(" Método de fertilización inicial"));
    // Locals, like the Antiheladas halves; frame 0 holds field 0 and frame 1 fields 1–3, and
    // primero also picks the group name used as each button's text.
    Grupo marcos[2];
    const int primero[2] = {0, 1}, ultimo[2] = {0, 3};
    for (int m = 0; m < 2; ++m) {
        auto* op = new QRadioButton(Grupo_De(4, primero[m]));
        op->setObjectName(QStringLiteral("Op_ferti_%1").arg(m));
        op->setAutoExclusive(false);  // "ninguno elegido" es un estado válido
        auto* marco = new QGroupBox;
        marco->setObjectName(QStringLiteral("fr_ferti_%1").arg(m));
        // Frames start disabled; mostrar enables them from Formulario::Marco_Metodo.
        marco->setEnabled(false);
        marcos[m].caja = marco;
        marcos[m].grilla = Nueva_Grilla(marco);
        marcos[m].grilla->setContentsMargins(8, 4, 8, 4);
        for (int i = primero[m]; i <= ultimo[m]; ++i) a.Fila(marcos[m], 4, -1, i);
        // Each spans all four grid columns on its own row, button above its frame.
        metodo.grilla->addWidget(op, metodo.fila++, 0, 1, 4);
        metodo.grilla->addWidget(marco, metodo.fila++, 0, 1, 4);
        a.p_.opciones_metodo[m] = op;
        a.p_.marcos_metodo[m] = marco;
    }
    // The labels of both frames share one width.
    Armador::Igualar({&marcos[0], &marcos[1]}, kSinTope);

    Grupo& base = a.Nuevo_Grupo(Grupo_De(4, 4));
    a.Fila(base, 4, -1, 4);
    Grupo& anual = a.Nuevo_Grupo(Grupo_De(4, 5));
    a.Encabezado(anual, QStringLiteral("kg/ha"), QStringLiteral("$ unit."));
    // Pairs (5,6)…(15,16) are kg/ha and unit price; fields 4 and 17 are single rows.
    for (int i = 5; i <= 15; i += 2) a.Fila(anual, 4, i, i + 1);
    a.Fila(anual, 4, -1, 17);
    cuerpo->addLayout(Fila_Columnas({a.Columna({&metodo}), a.Columna({&base, &anual})}));
}

void Pagina_Operativos(Armador& a, QVBoxLayout* cuerpo) {
    // La grilla de los veinte años: 1–10 arriba, 11–20 abajo.
    Grupo& produccion = a.Nuevo_Grupo(Grupo_De(5, 1));
    auto* rotulo = Nuevo_Rotulo(Titulo(5, 1));
    // The group label spans the four year rows in column 0; it is not in rotulos, so no Igualar
    // touches this group.
    produccion.grilla->addWidget(rotulo, 0, 0, 4, 1, Qt::AlignVCenter);
    for (int anio = 1; anio <= 20; ++anio) {
        // Years 1–10 use rows 0–1 and years 11–20 rows 2–3, header above box; year 13 gives fila 2
        // and col 1 + 12 % 10 = 3, so its box lands in row 3, column 3.
        const int fila = anio <= 10 ? 0 : 2;
        const int col = 1 + (anio - 1) % 10;
        auto* lb = Nuevo_Encabezado(anio == 1 ? QStringLiteral("Año1") : QStringLiteral("Año %1").arg(anio));
        lb->setObjectName(QStringLiteral("lb_año_%1").arg(anio));
        produccion.grilla->addWidget(lb, fila, col);
        produccion.grilla->addWidget(a.Caja(5, anio, kAnio, Qt::AlignHCenter), fila + 1, col);
    }
    // Column 11 takes the spare width so the ten year columns stay packed to the left.
    produccion.grilla->setColumnStretch(11, 1);
    cuerpo->addWidget(produccion.caja);

    // Builds a group of consecutive single rows titled with the catalog group of its first field;
    // fields 21–38 are split this way.
    auto grupo = [&](int desde, int hasta) -> Grupo& {
        Grupo& g = a.Nuevo_Grupo(Grupo_De(5, desde));
        for (int i = desde; i <= hasta; ++i) a.Fila(g, 5, -1, i);
        return g;
    };
    Grupo& labores = grupo(21, 23);
    Grupo& control = grupo(24, 25);
    Grupo& riego = grupo(26, 26);
    Grupo& heladas = grupo(27, 27);
    Grupo& estructura = grupo(28, 30);
    Grupo& cosecha = grupo(31, 32);
    Grupo& comercializacion = grupo(33, 35);
    Grupo& destino = grupo(36, 38);
    // The first two columns cap label widths at 134 px and wrap longer labels; the third aligns to
    // its widest label.
    cuerpo->addLayout(Fila_Columnas({a.Columna({&labores, &control, &riego}, 134),
                                     a.Columna({&heladas, &estructura, &cosecha}, 134),
                                     a.Columna({&comercializacion, &destino})}),
                      1);
}

void Pagina_Financieros(Armador& a, QVBoxLayout* cuerpo) {
    Grupo& fin = a.Nuevo_Grupo(Grupo_De(6, 0));
    const QString columnas[] = {QStringLiteral("Monto ($)"), QStringLiteral("Interés (%)"),
                                QStringLiteral("Nº cuotas"), QStringLiteral("Años de gracia")};
    // Field index is 4·r + c: each row holds amount, interest, instalments and grace years, and
    // the row label is the title of its amount field. Row 2 with c = 2 is field 10.
    const int anchos[] = {kMonto, 60, 60, 78};
    for (int c = 0; c < 4; ++c) fin.grilla->addWidget(Nuevo_Encabezado(columnas[c]), 0, c + 1);
    for (int r = 0; r < 6; ++r) {
        auto* lb = Nuevo_Rotulo(Titulo(6, 4 * r));
        fin.grilla->addWidget(lb, r + 1, 0);
        for (int c = 0; c < 4; ++c) fin.grilla->addWidget(a.Caja(6, 4 * r + c, anchos[c]), r + 1, c + 1);
    }
    fin.grilla->setColumnStretch(5, 1);
    auto* arriba = new QHBoxLayout;
    arriba->addWidget(fin.caja);
    arriba->addStretch(1);
    cuerpo->addLayout(arriba);
    cuerpo->addStretch(1);
}

// Read-only indicators that never take focus and offer no context menu, on a grey base; they are
// not field boxes.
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

void Pagina_Resultados(Armador& a, QVBoxLayout* cuerpo) {
    cuerpo->setContentsMargins(4, 2, 4, 2);
    cuerpo->setSpacing(4);
    auto* tira = new QHBoxLayout;
    tira->setSpacing(8);

    // La tasa de descuento sobre la inversión total, a la altura de las filas
    // de los grupos (el margen de arriba se ajusta al armar el primero).
    auto* tasa = new QGridLayout;
    tasa->setHorizontalSpacing(6);
    tasa->setVerticalSpacing(1);
    tasa->addWidget(Nuevo_Rotulo(Titulo(7, 0)), 0, 0, 1, 2);
    tasa->addWidget(a.Caja(7, 0, 60), 1, 0, 1, 2, Qt::AlignLeft);
    tasa->addWidget(Nuevo_Rotulo(QStringLiteral(" ")), 2, 0);  // la fila de los rótulos de abajo
    a.p_.salidas[1] = Nueva_Salida(1, Qt::AlignRight);
    tasa->addWidget(Nuevo_Rotulo(QStringLiteral("Inversión total")), 3, 0);
    tasa->addWidget(a.p_.salidas[1], 3, 1);
    tasa->setRowStretch(4, 1);
    tira->addLayout(tasa);

    // Los dos grupos de indicadores, con los rótulos sobre las cajas.
    struct Indicador {
        const char* rotulo;
        int sin, con;
        Qt::Alignment al;
    };
    // sin and con are the salidas indices without and with financing: 2, 3, 6, 8 and 4, 5, 7, 9;
    // index 1 is total investment.
    const Indicador indicadores[] = {{"TIR", 2, 4, Qt::AlignRight},
                                     {"Valor Actual Neto", 3, 5, Qt::AlignRight},
                                     {"Recupero inversión", 6, 7, Qt::AlignHCenter},
                                     {"Máxima exposición", 8, 9, Qt::AlignHCenter}};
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
        // Only while building the first group: the rate grid's top margin follows the group's own
        // top margin so its rows align with the indicator rows.
        if (!con) tasa->setContentsMargins(4, grupo->contentsMargins().top() + 2, 4, 0);
        for (int k = 0; k < 4; ++k) {
            const Indicador& ind = indicadores[k];
            const int indice = con ? ind.con : ind.sin;
            a.p_.salidas[indice] = Nueva_Salida(indice, ind.al);
            // Laid out two by two: k/2 picks the pair of rows and k%2 the column; k = 3 puts its
            // label at (2,1) and its box at (3,1).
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
    // Two empty containers with zero-margin vertical layouts, stored in Paginas: the results menu
    // at a fixed 193 px and the chart taking the rest.
    for (QWidget** lugar : {&a.p_.lugar_menu_resultados, &a.p_.lugar_grafico}) {
        *lugar = new QWidget;
        auto* l = new QVBoxLayout(*lugar);
        l->setContentsMargins(0, 0, 0, 0);
    }
    a.p_.lugar_menu_resultados->setObjectName(QStringLiteral("lugar_menu_resultados"));
    a.p_.lugar_menu_resultados->setFixedWidth(193);
    a.p_.lugar_grafico->setObjectName(QStringLiteral("lugar_grafico"));
    a.p_.lugar_grafico->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    abajo->addWidget(a.p_.lugar_menu_resultados);
    abajo->addWidget(a.p_.lugar_grafico, 1);
    cuerpo->addLayout(abajo, 1);
}

}  // namespace

Paginas Crear_Paginas(Formulario& formulario, QTabWidget* solapas) {
    // Paginas is filled through the Armador's reference and returned by value; the lambdas below
    // copy widget pointers out of it instead of referring to p.
    Paginas p;
    Armador a(formulario, p);
    QWidget* pagina[8];
    QVBoxLayout* cuerpo[8];
    for (int i = 0; i < 8; ++i) {
        // Each page must already exist as a child of solapas named pagina_0 to pagina_7.
        pagina[i] = solapas->findChild<QWidget*>(QStringLiteral("pagina_%1").arg(i));
        Q_ASSERT(pagina[i]);
        cuerpo[i] = Preparar_Pagina(pagina[i], i);
    }
    Pagina_Datos(a, cuerpo[0]);
    Pagina_Inversiones(a, pagina[1], cuerpo[1]);
    Pagina_Riego(a, cuerpo[2]);
    Pagina_Antiheladas(a, cuerpo[3]);
    Pagina_Fertilizacion(a, cuerpo[4]);
    Pagina_Operativos(a, cuerpo[5]);
    Pagina_Financieros(a, cuerpo[6]);
    Pagina_Resultados(a, cuerpo[7]);
    // Runs after all pages are built; a form field with no box is only logged, not added.
    for (const auto& campo : formulario.Campos())
        if (!p.cajas.contains(campo.get()))
            qWarning("Campo sin caja: página %d, índice %d", campo->Pagina(), campo->Indice());

    // La casilla y los botones solo avisan el clic; lo que muestran sale de las reglas.
    auto mostrar = [&formulario, ch = p.casilla_maquinaria, lb = p.rotulo_costo_maquinaria, op0 = p.opciones_metodo[0], op1 = p.opciones_metodo[1],
                    fr0 = p.marcos_metodo[0], fr1 = p.marcos_metodo[1]] {
        lb->setText(formulario.Costo_Maquinaria_Propia());
        ch->setChecked(formulario.Maquinaria_Propia());
        op0->setChecked(formulario.Metodo_Preplantacion() == 0);
        op1->setChecked(formulario.Metodo_Preplantacion() == 1);
        fr0->setEnabled(formulario.Marco_Metodo(0));
        fr1->setEnabled(formulario.Marco_Metodo(1));
    };
    // solapas is the connection context, so updates stop when the tab widget is destroyed;
    // formulario is captured by reference and must outlive it.
    QObject::connect(&formulario, &Formulario::Estado_Cambiado, solapas, mostrar);
    // Después de cada clic se vuelve a mostrar el estado, aunque las reglas no
    // avisen: un botón apretado dos veces no queda desmarcado.
    QObject::connect(p.casilla_maquinaria, &QCheckBox::clicked, &formulario, [&formulario, mostrar](bool marcado) {
        // The form's choice is applied first, then mostrar overwrites whatever the click toggled
        // with the form's own state.
        formulario.Elegir_Maquinaria_Propia(marcado);
        mostrar();
    });
    for (int i = 0; i < 2; ++i)
        QObject::connect(p.opciones_metodo[i], &QRadioButton::clicked, &formulario, [&formulario, mostrar, i] {
            formulario.Elegir_Metodo(i);
            mostrar();
        });
    // Initial sync, so the checkbox, buttons, cost label and frames show the form's state before
    // any signal arrives.
    mostrar();
    return p;
}

}  // namespace cereza
