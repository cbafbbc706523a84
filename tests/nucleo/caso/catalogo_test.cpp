// El catálogo de campos de entrada: cuántos hay por página, a qué celda de
// Entrada va cada uno, su clase, sus textos y su ayuda, y los datos de sus
// reglas.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "nucleo/caso/catalogo.h"
#include "nucleo/modelo/modelo.h"
#include "nucleo/modelo/puente.h"

namespace cereza {
namespace {

using Clave = std::pair<int, int>;

std::string Nombre(const DefCampo& c) {
    return "campo " + std::to_string(c.pagina) + ":" + std::to_string(c.indice);
}

const DefCampo& Campo(int pagina, int indice) {
    const DefCampo* c = Buscar_Campo(pagina, indice);
    if (c == nullptr) throw std::out_of_range("no hay campo " + std::to_string(pagina) + "," + std::to_string(indice));
    return *c;
}

TEST(Catalogo, CadaPaginaTieneSusIndicesContiguosYEnOrden) {
    struct Caso {
        int pagina, primero, ultimo;
    } casos[] = {{0, 0, 22}, {1, 0, 50}, {2, 0, 29}, {3, 0, 12}, {4, 0, 17}, {5, 1, 38}, {6, 0, 23}, {7, 0, 0}};
    std::size_t total = 0;
    for (const auto& c : casos) {
        const auto campos = Campos_Pagina(c.pagina);
        ASSERT_EQ(campos.size(), static_cast<std::size_t>(c.ultimo - c.primero + 1)) << "página " << c.pagina;
        for (std::size_t k = 0; k < campos.size(); ++k) {
            EXPECT_EQ(campos[k].pagina, c.pagina);
            EXPECT_EQ(campos[k].indice, c.primero + static_cast<int>(k)) << "página " << c.pagina;
            EXPECT_EQ(Buscar_Campo(c.pagina, campos[k].indice), &campos[k]);
        }
        total += campos.size();
    }
    EXPECT_EQ(total, 198u);
    EXPECT_EQ(Catalogo().size(), 198u);
    EXPECT_TRUE(Campos_Pagina(-1).empty());
    EXPECT_TRUE(Campos_Pagina(8).empty());
}

TEST(Catalogo, UnIndiceFueraDeLaPaginaNoEsUnCampo) {
    // Los costos operativos no tienen índice 0; de los resultados, sólo el 0 es entrada.
    const Clave ausentes[] = {{5, 0}, {7, 1}, {7, 3}, {7, 9}, {0, 23}, {1, 51}, {2, 30},
                              {3, 13}, {4, 18}, {5, 39}, {6, 24}, {8, 0}, {-1, 0}, {0, -1}};
    for (const auto& [p, i] : ausentes) EXPECT_EQ(Buscar_Campo(p, i), nullptr) << p << "," << i;
}

TEST(Catalogo, CeldasClasesYTitulosDeCasosSenalados) {
    struct Caso {
        int pagina, indice;
        const char* celda;
        TipoCampo tipo;
        const char* titulo;
        const char* grupo;
    } casos[] = {
        {0, 0, "C3", TipoCampo::Llano, "Superficie (ha)", " Módulo de plantación"},
        {0, 8, "C23", TipoCampo::Llano, "Costo de hora máquina ($ / ha)", " Maquinaria"},
        {0, 9, "C11", TipoCampo::Llano, "Plantas ($ / unidad)", " Insumos"},
        {1, 0, "C34", TipoCampo::Llano, "Emplazamiento (terreno)", "Mejoras"},
        {1, 13, "B56", TipoCampo::Porcentaje, "Equipo para comunicaciones", "Equipamiento de oficina (*)"},
        {1, 23, "B47", TipoCampo::Porcentaje, "Equipamiento labranza", "Maquinaria de chacra (*)"},
        {1, 35, "B37", TipoCampo::Porcentaje, "Galpón general", "Edilicios (*)"},
        {1, 42, "C73", TipoCampo::Llano, "Alambre", " Estructura de conducción"},
        {2, 0, "C77", TipoCampo::Porcentaje, "Valor residual (%)", " Detalle general del sistema de riego"},
        {2, 18, "B87", TipoCampo::Llano, "Platea (m ²)", " Componentes del sistema de riego"},
        {2, 20, "B88", TipoCampo::Porcentaje, "Caños y accesorios", " Componentes del sistema de riego"},
        {2, 28, "B97", TipoCampo::Porcentaje, "Accesorios (%)", " Subsistema distribución riego"},
        {3, 0, "C102", TipoCampo::Porcentaje, "Valor residual (%)", " Módulo de producción"},
        {4, 0, "C118", TipoCampo::Llano, "Glifosato", "Pre plantación Round Up"},
        {4, 3, "C122", TipoCampo::Llano, "Glifosato", "Pre plantación verdeo"},
        {4, 17, "C132", TipoCampo::Llano, "Otros gastos de fertilización", " Fertilización anual en cultivo"},
        {5, 1, "B136", TipoCampo::Porcentaje, "Capacidad productiva del monte (%)", " Producción anual"},
        {5, 20, "K137", TipoCampo::Porcentaje, "Capacidad productiva del monte (%)", " Producción anual"},
        {5, 21, "C140", TipoCampo::Llano, "Insumos para atado", " Labores y manejo"},
        {5, 33, "C161", TipoCampo::Llano, "Otros gastos ", " Gastos de comercialización"},
        {5, 35, "C163", TipoCampo::PorcentajeDecimal, "Impuesto Ingresos Brutos", " Gastos de comercialización"},
        {5, 38, "C168", TipoCampo::Porcentaje, "Industria", " Destino de la producción"},
        {6, 0, "B175", TipoCampo::Llano, "Periodo inicial o Año 0", " Financiamiento"},
        {6, 13, "C178", TipoCampo::Porcentaje, "Periodo 3 o Año 3", " Financiamiento"},
        {6, 14, "D178", TipoCampo::Llano, "Periodo 3 o Año 3", " Financiamiento"},
        {6, 23, "E180", TipoCampo::Llano, "Periodo 5 o Año 5", " Financiamiento"},
        {7, 0, "B183", TipoCampo::Porcentaje, "Tasa de descuento del VAN (%)", " Resultados"},
    };
    for (const auto& c : casos) {
        const DefCampo& f = Campo(c.pagina, c.indice);
        SCOPED_TRACE(Nombre(f));
        EXPECT_STREQ(f.celda, c.celda);
        EXPECT_EQ(f.tipo, c.tipo);
        EXPECT_STREQ(f.titulo, c.titulo);
        EXPECT_STREQ(f.grupo, c.grupo);
    }
}

// Las grillas y los pares de una fila se arman por regla; cada campo cae donde la regla dice.
TEST(Catalogo, GrillasYParesSiguenSuRegla) {
    auto celda = [](char columna, int fila) { return columna + std::to_string(fila); };
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(Campo(5, i).celda, celda(static_cast<char>('B' + (i - 1) % 10), 136 + (i - 1) / 10)) << i;
    for (int i = 0; i < 24; ++i) {
        const DefCampo& f = Campo(6, i);
        EXPECT_EQ(f.celda, celda(static_cast<char>('B' + i % 4), 175 + i / 4)) << i;
        EXPECT_EQ(f.tipo, i % 4 == 1 ? TipoCampo::Porcentaje : TipoCampo::Llano) << i;
        EXPECT_STREQ(f.titulo, Campo(6, i - i % 4).titulo) << i;
    }
    // Pares: primero el campo de columna B, después el de columna C de la misma fila y con el mismo título.
    struct Pares {
        int pagina, desde, hasta;
    } pares[] = {{1, 1, 38}, {1, 43, 46}, {2, 2, 19}, {4, 5, 16}};
    for (const auto& p : pares)
        for (int i = p.desde; i < p.hasta; i += 2) {
            const DefCampo& b = Campo(p.pagina, i);
            const DefCampo& c = Campo(p.pagina, i + 1);
            SCOPED_TRACE(Nombre(b));
            EXPECT_EQ(b.celda[0], 'B');
            EXPECT_EQ(c.celda[0], 'C');
            EXPECT_STREQ(b.celda + 1, c.celda + 1);
            EXPECT_STREQ(b.titulo, c.titulo);
            EXPECT_STREQ(b.grupo, c.grupo);
        }
}

TEST(Catalogo, CadaCampoTieneSuPropiaCeldaEnUnBloqueDeEntrada) {
    struct Bloque {
        int desde, hasta;
    } bloques[] = {{3, 29}, {34, 73}, {77, 99}, {102, 114}, {118, 132}, {136, 168}, {175, 180}, {183, 183}};
    std::set<std::string> vistas;
    for (const auto& f : Catalogo()) {
        SCOPED_TRACE(Nombre(f));
        const std::string celda = f.celda;
        ASSERT_GE(celda.size(), 2u);
        EXPECT_TRUE(celda[0] >= 'B' && celda[0] <= 'K');
        EXPECT_NE(celda[1], '0');
        ASSERT_EQ(celda.find_first_not_of("0123456789", 1), std::string::npos);
        const int fila = std::stoi(celda.substr(1));
        bool en_bloque = false;
        for (const auto& b : bloques) en_bloque = en_bloque || (fila >= b.desde && fila <= b.hasta);
        EXPECT_TRUE(en_bloque) << celda;
        EXPECT_TRUE(vistas.insert(celda).second) << celda << " repetida";
    }
}

// Los porcentajes son exactamente los campos cuya celda guarda una fracción.
TEST(Catalogo, LosPorcentajesSonLosQueGuardanFracciones) {
    std::set<Clave> porcentajes = {{2, 0}, {2, 20}, {2, 28}, {3, 0}, {5, 34}, {5, 36}, {5, 37}, {5, 38}, {7, 0}};
    for (int i = 1; i <= 37; i += 2) porcentajes.insert({1, i});
    porcentajes.insert({{1, 43}, {1, 45}});
    for (int i = 1; i <= 20; ++i) porcentajes.insert({5, i});
    for (int i = 1; i < 24; i += 4) porcentajes.insert({6, i});
    for (const auto& f : Catalogo()) {
        const Clave k{f.pagina, f.indice};
        const TipoCampo esperado = k == Clave{5, 35}      ? TipoCampo::PorcentajeDecimal
                                   : porcentajes.count(k) ? TipoCampo::Porcentaje
                                                          : TipoCampo::Llano;
        EXPECT_EQ(f.tipo, esperado) << Nombre(f);
    }
}

TEST(Catalogo, TextosInicialesYCamposDeshabilitados) {
    std::set<Clave> con_blanco;
    for (int i : {4, 6, 8, 10, 11, 12, 13, 14, 15, 17, 19}) con_blanco.insert({2, i});
    const std::set<Clave> deshabilitados = {{4, 0}, {4, 1}, {4, 2}, {4, 3}, {5, 22}};
    for (const auto& f : Catalogo()) {
        const Clave k{f.pagina, f.indice};
        const char* inicial = k == Clave{2, 0} || k == Clave{3, 0} ? "20 %" : con_blanco.count(k) ? " " : "";
        EXPECT_STREQ(f.inicial, inicial) << Nombre(f);
        EXPECT_EQ(f.habilitado, !deshabilitados.count(k)) << Nombre(f);
    }
}

TEST(Catalogo, TitulosSinBlancosDeMasSalvoElQueLoLleva) {
    for (const auto& f : Catalogo()) {
        const std::size_t n = std::strlen(f.titulo);
        ASSERT_GT(n, 0u) << Nombre(f);
        EXPECT_NE(f.titulo[0], ' ') << Nombre(f);
        EXPECT_EQ(f.titulo[n - 1] == ' ', f.pagina == 5 && f.indice == 33) << Nombre(f);
        EXPECT_GT(std::strlen(f.grupo), 0u) << Nombre(f);
    }
}

TEST(Catalogo, AyudasCompartidasYTextosExactos) {
    const std::string participacion =
        "Indique la participación porcentual de este cultivo respecto a la utilización de este tipo de bien.";
    for (const auto& f : Catalogo()) {
        SCOPED_TRACE(Nombre(f));
        EXPECT_GT(std::strlen(f.ayuda), 0u);
        // El texto de participación es el de todos los porcentajes de Inversiones menos el primero.
        const bool es_participacion = f.pagina == 1 && f.tipo == TipoCampo::Porcentaje && f.indice != 1;
        EXPECT_EQ(f.ayuda == participacion, es_participacion);
    }
    const std::pair<Clave, Clave> iguales[] = {
        {{1, 23}, {1, 3}}, {{5, 11}, {5, 8}}, {{5, 13}, {5, 8}}, {{4, 3}, {4, 0}},
        {{3, 0}, {2, 0}},  {{2, 28}, {2, 20}}, {{1, 38}, {1, 36}}, {{5, 20}, {5, 19}},
    };
    for (const auto& [a, b] : iguales)
        EXPECT_STREQ(Campo(a.first, a.second).ayuda, Campo(b.first, b.second).ayuda) << a.first << "," << a.second;
    const std::pair<Clave, Clave> distintas[] = {{{5, 14}, {5, 13}}, {{5, 15}, {5, 14}}, {{1, 36}, {1, 34}}};
    for (const auto& [a, b] : distintas)
        EXPECT_STRNE(Campo(a.first, a.second).ayuda, Campo(b.first, b.second).ayuda) << a.first << "," << a.second;

    struct Exacto {
        int pagina, indice;
        const char* texto;
    } exactos[] = {
        {1, 1, "Indique la participación porcentual de este cultivo respecto a la utilización de otras mejoras."},
        {4, 14, "Indique el costo unitario del sulfato de manganeso (foliar). "},
        {0, 21, "En caso de que la empacadora no lo incluya en su comisión, coloque el costo unitario de la caja de "
                "cartón"},
        {5, 11, "Indicar el porcentaje de producción para este periodo. Generalmente en este periodo la producción "
                "continúa estabilizada en su máxima capacidad."},
        {6, 1, "Colocar el valor de la tasa de interés anual (%) para el monto a financiar en el periodo inicial o "
               "año 0."},
        {7, 0, "Coloque el valor porcentual de la tasa de descuento o costo de oportunidad del capital utilizado para "
               "calcular el Valor Actual Neto (VAN)."},
    };
    for (const auto& e : exactos) EXPECT_STREQ(Campo(e.pagina, e.indice).ayuda, e.texto) << e.pagina << "," << e.indice;
}

// Las páginas se arman por grupos: los campos de un grupo van seguidos y cada
// título de grupo aparece una sola vez en su página.
TEST(Catalogo, LosGruposVanSeguidos) {
    for (int pagina = 0; pagina < static_cast<int>(std::size(kTitulosPaginas)); ++pagina) {
        std::set<std::string> titulos;
        std::size_t campos = 0;
        for (const GrupoCampos& g : Grupos_Pagina(pagina)) {
            EXPECT_TRUE(titulos.insert(g.titulo).second) << "página " << pagina << ", grupo «" << g.titulo << "» partido";
            EXPECT_EQ(Campos_Del_Grupo(g.campos.front()).size(), g.campos.size()) << g.titulo;
            campos += g.campos.size();
        }
        EXPECT_EQ(campos, Campos_Pagina(pagina).size()) << "página " << pagina;
    }
}

// Los porcentajes no pasan de 100: los enteros se controlan con cada cambio y
// al dejarlos, los de decimales solo al dejarlos; los números llanos no tienen tope.
TEST(Catalogo, TopesDeCadaClase) {
    for (const auto& f : Catalogo()) EXPECT_EQ(f.Maximo(), Es_Porcentaje(f.tipo) ? 100 : kSinMaximo) << Nombre(f);
    struct Caso {
        TipoCampo tipo;
        Momento momento;
        bool controla;
    } casos[] = {
        {TipoCampo::Porcentaje, Momento::Al_Escribir, true},
        {TipoCampo::Porcentaje, Momento::Al_Dejar, true},
        {TipoCampo::PorcentajeDecimal, Momento::Al_Escribir, false},
        {TipoCampo::PorcentajeDecimal, Momento::Al_Dejar, true},
        {TipoCampo::Llano, Momento::Al_Escribir, false},
        {TipoCampo::Llano, Momento::Al_Dejar, false},
        {TipoCampo::Porcentaje, Momento::Al_Perder_Foco, false},
        {TipoCampo::Porcentaje, Momento::Por_Tecla, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Aviso_Tope(c.tipo, c.momento) != nullptr, c.controla)
            << "clase " << static_cast<int>(c.tipo) << ", momento " << static_cast<int>(c.momento);
}

// Todo campo que una regla nombra existe, y donde la regla lo espera.
TEST(Catalogo, LasReglasNombranCamposQueExisten) {
    for (int pagina = 0; pagina < static_cast<int>(std::size(kTitulosPaginas)); ++pagina) {
        SCOPED_TRACE(pagina);
        ASSERT_FALSE(Primeros_Campos(pagina).empty());
        for (const ClaveCampo& c : Primeros_Campos(pagina)) EXPECT_NE(Buscar_Campo(c), nullptr) << c.indice;
        // Un primer campo que no depende de una elección siempre puede tomar el foco.
        const DefCampo* ultimo = Buscar_Campo(Primeros_Campos(pagina).back());
        if (ultimo && !Habilitacion_De(*ultimo)) {
            EXPECT_TRUE(ultimo->habilitado);
        }
    }
    for (const Habilitacion& h : Habilitaciones()) ASSERT_NE(Buscar_Campo(h.campo), nullptr) << h.campo.indice;
    for (const EncabezadoCajas& e : Encabezados()) EXPECT_NE(Buscar_Campo(e.antes_de), nullptr) << e.antes_de.indice;
    for (int pagina = 0; pagina < static_cast<int>(std::size(kTitulosPaginas)); ++pagina)
        for (const DefSubpagina& s : Subpaginas(pagina)) EXPECT_NE(Buscar_Campo(pagina, s.desde), nullptr) << s.titulo;

    // La hora contratada escribe la celda que con maquinaria propia toma el
    // costo propio, y la casilla se guarda con la página que la muestra.
    ASSERT_NE(Buscar_Campo(kHoraMaquinaContratada), nullptr);
    EXPECT_STREQ(Buscar_Campo(kHoraMaquinaContratada)->celda, "C23");
    EXPECT_EQ(kPaginaMaquinariaPropia, kHoraMaquinaContratada.pagina);
    for (const Habilitacion& h : Habilitaciones()) {
        if (h.eleccion == Eleccion::Metodo_Preplantacion) {
            EXPECT_EQ(h.campo.pagina, kPaginaMetodo);
        }
    }
    ASSERT_EQ(Campos_Pagina(kPaginaResultados).size(), 1u);
    EXPECT_EQ(Buscar_Campo(kTasaDescuento), Campos_Pagina(kPaginaResultados).data());
}

// Lo que muestra la ventana al abrirse es lo que dan las elecciones sin hacer:
// sin maquinaria propia y sin método de preplantación.
TEST(Catalogo, ElEstadoInicialSigueALasElecciones) {
    for (const auto& f : Catalogo()) {
        const Habilitacion* h = Habilitacion_De(f);
        const int inicial = h && h->eleccion == Eleccion::Maquinaria_Propia ? 0 : -1;
        EXPECT_EQ(f.habilitado, !h || h->valor == inicial) << Nombre(f);
    }
}

// Cada préstamo es un renglón de la grilla de financiamiento: sus cuotas en la
// columna D y sus años de gracia en la E, en la fila de su año.
TEST(Catalogo, PlazosDeCadaPrestamo) {
    int plazos = 0;
    for (const auto& f : Catalogo()) {
        const PlazoPrestamo* p = Plazo_De(f);
        if (!p) continue;
        SCOPED_TRACE(Nombre(f));
        ++plazos;
        const DefCampo* cuotas = Buscar_Campo(p->cuotas);
        const DefCampo* gracia = Buscar_Campo(p->gracia);
        ASSERT_TRUE(cuotas && gracia);
        EXPECT_TRUE(Clave_De(f) == p->cuotas || Clave_De(f) == p->gracia);
        const std::string fila = std::to_string(175 + p->anio);
        EXPECT_EQ(cuotas->celda, std::string(1, 'D') + fila);
        EXPECT_EQ(gracia->celda, std::string(1, 'E') + fila);
        EXPECT_STREQ(cuotas->titulo, f.titulo);
        EXPECT_STREQ(gracia->titulo, f.titulo);
    }
    EXPECT_EQ(plazos, 12);
    // El que se controla con cada tecla es el último de su página.
    const DefCampo* ultimo = Buscar_Campo(kPlazoConCadaTecla);
    ASSERT_NE(ultimo, nullptr);
    EXPECT_NE(Plazo_De(*ultimo), nullptr);
    EXPECT_EQ(Campo_Siguiente(*ultimo), nullptr);
}

// El destino de la producción: tres porcentajes que juntos no pasan de 100.
TEST(Catalogo, SumaDelDestinoDeLaProduccion) {
    int en_sumas = 0;
    for (const auto& f : Catalogo()) {
        const SumaGrupo* suma = Suma_De(f);
        if (!suma) continue;
        ++en_sumas;
        EXPECT_EQ(f.tipo, TipoCampo::Porcentaje) << Nombre(f);
        EXPECT_EQ(suma->maximo, 100);
        EXPECT_STREQ(f.grupo, " Destino de la producción");
    }
    EXPECT_EQ(en_sumas, 3);
}

// Todo el catálogo contra el libro real: cada campo llega a su celda de Entrada
// (hoja 13), los porcentajes como fracción, y ninguno pisa a otro.
TEST(Catalogo, CadaCampoLlegaASuCeldaDelModelo) {
    auto libro = Crear_Modelo();
    for (const auto& f : Catalogo()) {
        std::string texto = "12";
        Escribir_Celda(*libro, texto, f.celda, 13, Es_Porcentaje(f.tipo));
    }
    for (const auto& f : Catalogo()) {
        const std::string leido = Texto_Celda_Nombrada(*libro, std::string("Entrada!") + f.celda);
        EXPECT_EQ(leido, Es_Porcentaje(f.tipo) ? "0,12" : "12") << Nombre(f) << " → " << f.celda;
    }
}

}  // namespace
}  // namespace cereza

namespace cereza {
namespace {

// Fuera de su página (la comparación de casos, el informe) un campo se nombra
// con su página y su título completo: dos campos nunca se llaman igual.
TEST(Catalogo, CadaCampoTieneSuTituloCompletoPropio) {
    std::set<std::pair<int, std::string>> vistos;
    for (const DefCampo& d : Catalogo())
        EXPECT_TRUE(vistos.insert({d.pagina, Titulo_Completo(d)}).second)
            << "página " << d.pagina << ": «" << Titulo_Completo(d) << "» se repite";
    const struct {
        ClaveCampo campo;
        const char* titulo;
    } casos[] = {
        {{4, 0}, "Glifosato (Pre plantación Round Up)"},
        {{4, 3}, "Glifosato (Pre plantación verdeo)"},
        {{5, 32}, "Otros gastos (Gastos de cosecha y postcosecha)"},
        {{5, 33}, "Otros gastos (Gastos de comercialización)"},
        {{1, 1}, "Otras mejoras (%)"},
    };
    for (const auto& c : casos) EXPECT_EQ(Titulo_Completo(*Buscar_Campo(c.campo)), c.titulo);
}

}  // namespace
}  // namespace cereza
