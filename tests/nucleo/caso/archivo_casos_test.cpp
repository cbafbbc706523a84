// La forma JSON de un caso: lo que se escribe vuelve igual, y un archivo que
// no cumple el formato se rechaza entero con un mensaje que dice dónde.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "nucleo/caso/archivo_casos.h"
#include "nucleo/caso/validador.h"
#include "nucleo/caso/catalogo.h"
#include "nucleo/modelo/numeros.h"

namespace cereza {
namespace {

Caso Caso_Ejemplo() {
    std::ifstream archivo(CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt");
    std::stringstream texto;
    texto << archivo.rdbuf();
    Caso caso = Caso_De_Entradas(texto.str(), "ejemplo");
    caso.numero = 1;
    caso.nombre = "Ejemplo: monte de 3 ha en Vastel";
    return caso;
}

// Un caso con cada campo al azar, en las formas que guarda el programa (y las
// de un campo vacío), y un nombre con lo que un texto JSON tiene que escapar
// (los caracteres de control no: un nombre no los lleva).
Caso Caso_Al_Azar(std::mt19937_64& azar) {
    static const char* const kNombres[] = {"Monte «norte»", "Lote \"B\" \\ 2", "Línea «nueva» y \\t", "Ñandú 🍒",
                                           "", "   ", "[31mrojo \u00a0 \u00ad"};
    Caso caso;
    caso.numero = static_cast<std::int64_t>(azar() >> 1);
    caso.nombre = kNombres[azar() % std::size(kNombres)];
    caso.metodo = static_cast<int>(azar() % 3) - 1;
    caso.maquinaria_propia = azar() % 2 == 1;
    std::uniform_real_distribution<double> llano(0, 5e6), puntos(0, 100);
    for (const DefCampo& def : Catalogo()) {
        std::string texto;
        switch (azar() % 6) {
            case 0: texto.clear(); break;
            case 1: texto = "0.00"; break;
            case 2: texto = " 0 "; break;
            default: {
                const double v = Es_Porcentaje(def.tipo) ? puntos(azar) / 100 : llano(azar);
                texto = Texto_Para_Guardar(def, Texto_Pantalla(def, v));
            }
        }
        caso.Definir_Texto(def.pagina, def.indice, texto);
    }
    // Dentro de las reglas entre campos (las sumas de un grupo, los plazos):
    // uno que no las cumple no se importa.
    Corregir_Reglas(caso);
    return caso;
}

std::vector<Caso> Ida_Y_Vuelta(const std::vector<Caso>& casos) {
    return Leer_Texto_Casos(Texto_Casos(casos), "casos.cereza");
}

TEST(ArchivoCasos, ElCasoDeEjemploYCasosAlAzarVuelvenIguales) {
    const Caso ejemplo = Caso_Ejemplo();
    ASSERT_EQ(ejemplo.metodo, 0);  // el ejemplo elige un método: también tiene que volver
    EXPECT_EQ(Ida_Y_Vuelta({ejemplo}), std::vector<Caso>{ejemplo});

    std::mt19937_64 azar(20261214);
    for (int vuelta = 0; vuelta < 50; ++vuelta) {
        std::vector<Caso> casos;
        for (int k = 0, n = 1 + static_cast<int>(azar() % 4); k < n; ++k) casos.push_back(Caso_Al_Azar(azar));
        ASSERT_EQ(Ida_Y_Vuelta(casos), casos) << "vuelta " << vuelta;
    }
}

// Un caso solo (como lo guarda la edición web) es el mismo objeto que va en
// el archivo, y se lee con las mismas reglas y el lugar en el mensaje.
TEST(ArchivoCasos, UnCasoSoloEsElObjetoDelArchivo) {
    std::mt19937_64 azar(11);
    const std::vector<Caso> casos{Caso_Ejemplo(), Caso_Al_Azar(azar)};
    for (const Caso& caso : casos) {
        const std::string texto = Texto_Caso(caso);
        EXPECT_EQ(texto.find('\n'), std::string::npos) << "en una línea";
        EXPECT_EQ(Leer_Texto_Caso(texto, "caso"), caso);
        EXPECT_EQ(Leer_Texto_Casos("{\"formato\": 1, \"casos\": [" + texto + "]}", "x"), std::vector<Caso>{caso});
    }
    std::string malo = Texto_Caso(casos[0]);
    malo.replace(malo.find("\"Entrada!B35\":\"") + 15, 0, "x");
    try {
        Leer_Texto_Caso(malo, "navegador");
        FAIL() << "se leyó";
    } catch (const ErrorArchivoCasos& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("navegador (número 1): Inversiones, Entrada!B35: ")) << e.what();
    }
    EXPECT_THROW(Leer_Texto_Caso("[]", "navegador"), ErrorArchivoCasos);
}

TEST(ArchivoCasos, ElTextoLlevaLasClavesDelFormatoEnOrden) {
    const std::string texto = Texto_Casos({Caso_Ejemplo()});
    // Lo que otro programa busca primero, y cada campo por su celda de Entrada.
    EXPECT_TRUE(texto.starts_with("{\n  \"formato\": 1,\n  \"casos\": [\n    {\n      \"numero\": 1,\n"));
    EXPECT_NE(texto.find("\"metodo_preplantacion\": \"round_up\""), std::string::npos);
    EXPECT_NE(texto.find("\"tasa_descuento\": \"10\""), std::string::npos) << texto.substr(0, 400);
    for (const DefCampo& def : Catalogo()) {
        if (def.pagina == kPaginaResultados) continue;
        EXPECT_NE(texto.find(std::string("\"Entrada!") + def.celda + "\": \""), std::string::npos) << def.celda;
    }
    EXPECT_TRUE(texto.ends_with("}\n"));
}

TEST(ArchivoCasos, AceptaLaMarcaDeOrdenDeBytesYLosSaltosCrLf) {
    const Caso ejemplo = Caso_Ejemplo();
    std::string texto = Texto_Casos({ejemplo});
    std::string con_cr;
    for (char c : texto) con_cr += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(Leer_Texto_Casos("\xEF\xBB\xBF" + con_cr, "correo.cereza"), std::vector<Caso>{ejemplo});
}

// Cambia la primera aparición de `buscar` en el texto del ejemplo.
std::string Cambiado(const std::string& buscar, const std::string& poner) {
    std::string texto = Texto_Casos({Caso_Ejemplo()});
    const auto donde = texto.find(buscar);
    if (donde == std::string::npos) throw std::logic_error("no está " + buscar);
    return texto.replace(donde, buscar.size(), poner);
}

TEST(ArchivoCasos, UnArchivoQueNoCumpleElFormatoSeRechazaDiciendoDonde) {
    const std::string bien = Texto_Casos({Caso_Ejemplo()});
    const std::string caso1 = "casos.cereza, caso 1 (número 1): ";
    // Un porcentaje de Inversiones (B35, "Otras mejoras") y un número llano de Datos (C3).
    const std::string otras = "\"Entrada!B35\": \"" + Caso_Ejemplo().Texto(1, 1) + "\"";
    const std::string superficie = "\"Entrada!C3\": \"" + Caso_Ejemplo().Texto(0, 0) + "\"";
    struct Malo {
        const char* que;
        std::string texto;
        std::string mensaje;
    } const malos[] = {
        {"cortado", bien.substr(0, bien.size() / 2), "casos.cereza: el texto JSON termina antes de tiempo"},
        {"no es JSON", "Entrada!C3=3\n", "casos.cereza, línea 1, columna 1: no es un archivo de casos"},
        {"coma de más", Cambiado("\"formato\": 1,", "\"formato\": 1,,"), "casos.cereza, línea 2, columna 16: no es un archivo de casos: el texto JSON está mal escrito."},
        {"coma de más después de acentos", Cambiado("\"Ejemplo: monte de 3 ha en Vastel\",", "\"Ñandú en Vastel\",,"),
         "casos.cereza, línea 6, columna 35: "},
        {"versión desconocida", Cambiado("\"formato\": 1", "\"formato\": 2"),
         "casos.cereza: el archivo tiene el formato «2» y este programa lee el formato 1"},
        {"sin versión", Cambiado("\"formato\": 1,", ""), "casos.cereza: no es un archivo de casos: le falta «formato»"},
        {"campo de más en el archivo", Cambiado("\"casos\"", "\"autor\": \"yo\", \"casos\""),
         "casos.cereza: «autor» no es parte del formato."},
        {"campo de más en el caso", Cambiado("\"nombre\"", "\"color\": \"rojo\", \"nombre\""),
         caso1 + "«color» no es parte del formato."},
        {"falta un dato del caso", Cambiado("\"maquinaria_propia\": false,", ""),
         caso1 + "falta «maquinaria_propia»."},
        {"falta un campo", Cambiado(superficie + ",", ""),
         caso1 + "Datos, Entrada!C3: falta el campo «Superficie (ha)»."},
        {"campo de otra página", Cambiado(superficie, superficie + ", \"Entrada!B35\": \"1\""),
         caso1 + "Datos: «Entrada!B35» no es un campo de esta página."},
        {"campo que no existe", Cambiado(superficie, superficie + ", \"C3\": \"1\""),
         caso1 + "Datos: «C3» no es un campo de esta página."},
        {"campo repetido", Cambiado(superficie, superficie + ", " + superficie),
         "casos.cereza: la clave «Entrada!C3» está dos veces en el mismo objeto."},
        {"número donde va texto", Cambiado(superficie, "\"Entrada!C3\": 3"),
         caso1 + "Datos, Entrada!C3: el texto del campo va entre comillas"},
        {"texto donde va número", Cambiado("\"numero\": 1", "\"numero\": \"1\""),
         "casos.cereza, caso 1: «numero» tiene que ser un número entero de 0 en adelante"},
        {"número negativo de caso", Cambiado("\"numero\": 1", "\"numero\": -1"),
         "casos.cereza, caso 1: «numero» tiene que ser un número entero"},
        {"casilla como texto", Cambiado("\"maquinaria_propia\": false", "\"maquinaria_propia\": \"no\""),
         caso1 + "«maquinaria_propia» tiene que ser true o false"},
        {"método desconocido", Cambiado("\"round_up\"", "\"Round Up\""),
         caso1 + "«metodo_preplantacion» es «Round Up»; se espera «ninguno», «round_up» o «verdeo»."},
        {"texto que no es número", Cambiado(otras, "\"Entrada!B35\": \"diez\""),
         caso1 + "Inversiones, Entrada!B35: Otras mejoras (%), guardado «diez», no se puede leer como número."},
        {"punto decimal", Cambiado(superficie, "\"Entrada!C3\": \"3.5\""),
         caso1 + "Datos, Entrada!C3: Superficie (ha), guardado «3.5», no se puede leer como número."},
        {"negativo", Cambiado(superficie, "\"Entrada!C3\": \"-3\""),
         caso1 + "Datos, Entrada!C3: Superficie (ha), guardado «-3»: los campos no admiten números negativos."},
        {"porcentaje de más", Cambiado(otras, "\"Entrada!B35\": \"150\""),
         caso1 + "Inversiones, Entrada!B35: Otras mejoras (%), guardado «150»: un porcentaje no puede superar el 100%."},
        {"tasa ilegible", Cambiado("\"tasa_descuento\": \"10\"", "\"tasa_descuento\": \"10%%\""),
         caso1 + "Resultados, Entrada!B183: Tasa de descuento del VAN (%), guardado «10%%», no se puede leer"},
        {"una página de menos", Cambiado("\"paginas\": [", "\"paginas\": [{}, "),
         caso1 + "«paginas» tiene que ser una lista de 7 objetos"},
        {"número fuera de medida", "{\"formato\": 1, \"casos\": [1e999]}",
         "casos.cereza: no es un archivo de casos: tiene un número fuera de medida."},
        {"sin casos", "{\"formato\": 1, \"casos\": []}", "casos.cereza: el archivo no tiene casos."},
        {"anidado de más", "{\"formato\": 1, \"casos\": [[[[[[[[[[]]]]]]]]]]}",
         "casos.cereza: no es un archivo de casos: anida más"},
        {"2 MiB", bien + std::string(2 * 1024 * 1024, ' '), "casos.cereza: el archivo pasa de 1 MiB"},
        {"otro byte que no es UTF-8", Cambiado("Ejemplo", "Ej\xFFmplo"), "casos.cereza, línea "},
    };
    for (const Malo& m : malos) {
        try {
            Leer_Texto_Casos(m.texto, "casos.cereza");
            ADD_FAILURE() << m.que << ": se leyó";
        } catch (const ErrorArchivoCasos& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with(m.mensaje)) << m.que << ": " << e.what();
        }
    }
}

TEST(ArchivoCasos, UnCasoMaloEntreBuenosNoDejaLeerNinguno) {
    std::mt19937_64 azar(7);
    std::vector<Caso> casos{Caso_Al_Azar(azar), Caso_Ejemplo(), Caso_Al_Azar(azar)};
    casos[2].numero = 9;
    std::string texto = Texto_Casos(casos);
    // El tercero, con un texto que no es número en su superficie.
    const auto tercero = texto.rfind("\"Entrada!C3\": \"");
    texto.insert(tercero + 15, "x");
    try {
        Leer_Texto_Casos(texto, "/tmp/tres.cereza");
        FAIL() << "se leyó";
    } catch (const ErrorArchivoCasos& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("/tmp/tres.cereza, caso 3 (número 9): Datos, Entrada!C3: "))
            << e.what();
    }
}

// Un caso que rompe una regla entre campos (la suma del destino, los plazos de
// un préstamo) o un tope no se importa, y con él ninguno del archivo; el
// mensaje nombra el archivo, el caso, la página y el grupo, con los valores.
TEST(ArchivoCasos, UnCasoQueRompeUnaReglaEntreCamposNoSeImporta) {
    const struct {
        std::vector<std::pair<ClaveCampo, const char*>> campos;
        const char* mensaje;
    } casos[] = {
        {{{{5, 36}, "90"}, {{5, 37}, "50"}, {{5, 38}, "10"}},
         "Costos operativos, Destino de la producción: Mercado interno 90 % + Exportación 50 % + Industria 10 % = "
         "150 %. El porcentaje no puede superar el 100%, por favor revise los valores."},
        {{{{6, 2}, "15"}, {{6, 3}, "6"}},
         "Costos finacieros, Financiamiento: Periodo inicial o Año 0: Nº cuotas 15 + Periodo inicial o Año 0: Años de "
         "gracia 6 = 21 años. La suma del nro de cuotas mas los años de gracia no puede superar la duración del modelo, "
         "por favor revise los valores."},
        {{{{6, 22}, "10"}, {{6, 23}, "6"}},
         "Costos finacieros, Financiamiento: Periodo 5 o Año 5: Nº cuotas 10 + Periodo 5 o Año 5: Años de gracia 6 + "
         "año 5 = 21 años."},
    };
    for (const auto& c : casos) {
        Caso malo = Caso_Ejemplo();
        malo.numero = 7;
        malo.nombre = "Finca P";
        for (const auto& [clave, texto] : c.campos) malo.Definir_Texto(clave.pagina, clave.indice, texto);
        // Escribirlo se puede (una base vieja se exporta entera); leerlo, no.
        const std::string texto = Texto_Casos({Caso_Ejemplo(), malo});
        try {
            Leer_Texto_Casos(texto, "/tmp/finca.cereza");
            ADD_FAILURE() << "se leyó: " << c.mensaje;
        } catch (const ErrorArchivoCasos& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("/tmp/finca.cereza, caso 2 (número 7) «Finca P»: ") + c.mensaje),
                      std::string::npos)
                << e.what();
        }
    }
    // En el límite, sí: 100 % justo y 20 años justos.
    Caso justo = Caso_Ejemplo();
    for (const auto& [clave, texto] : std::vector<std::pair<ClaveCampo, const char*>>{
             {{5, 36}, "50"}, {{5, 37}, "40"}, {{5, 38}, "10"}, {{6, 18}, "12"}, {{6, 19}, "4"}})
        justo.Definir_Texto(clave.pagina, clave.indice, texto);
    EXPECT_EQ(Leer_Texto_Casos(Texto_Casos({justo}), "x").front(), justo);
}

TEST(ArchivoCasos, NoSeEscribeUnCasoQueNoSePodriaLeer) {
    Caso caso = Caso_Ejemplo();
    caso.Definir_Texto(1, 1, "abc");
    try {
        Texto_Casos({caso});
        FAIL() << "se escribió";
    } catch (const ErrorArchivoCasos& e) {
        EXPECT_STREQ(e.what(),
                     "El caso 1 «Ejemplo: monte de 3 ha en Vastel» no se puede escribir: Inversiones, Entrada!B35: "
                     "Otras mejoras (%), guardado «abc», no se puede leer como número.");
    }
}

// Un nombre con un carácter de control (de otro programa, o de una base
// vieja) no entra por un archivo ni sale a uno; el mensaje dice cuál y dónde.
// Un caso solo, como lo guarda la edición web, se sigue leyendo con su nombre.
TEST(ArchivoCasos, UnNombreConUnCaracterDeControlNoSeLeeNiSeEscribe) {
    const struct {
        std::string nombre;
        std::string falla;
    } nombres[] = {
        {"Línea\nnueva\ty tab", "«Línea\\nnueva\\ty tab» tiene un carácter de control (\\n, salto de línea) en la posición 6"},
        {"\x1b[31mrojo", "«\\x1b[31mrojo» tiene un carácter de control (\\x1b, escape) en la posición 1"},
        {std::string("Lote\0B", 6), "«Lote\\0B» tiene un carácter de control (\\0, nulo) en la posición 5"},
        {"Ñandú\tcon tabulador", "(\\t, tabulador) en la posición 6"},
        {"Fin\r", "(\\r, retorno de carro) en la posición 4"},
        {"Borrar\x7f", "(\\x7f) en la posición 7"},
        {"Señal \xC2\x9B" "2J", "(\\xc2\\x9b) en la posición 7"},
    };
    for (const auto& n : nombres) {
        Caso caso = Caso_Ejemplo();
        caso.nombre = n.nombre;
        // Leer: el archivo lleva el nombre como lo escribe JSON (\u001b).
        const std::string archivo = "{\"formato\": 1, \"casos\": [" + Texto_Caso(caso) + "]}";
        try {
            Leer_Texto_Casos(archivo, "x.cereza");
            ADD_FAILURE() << n.falla << ": se leyó";
        } catch (const ErrorArchivoCasos& e) {
            const std::string mensaje = e.what();
            EXPECT_TRUE(mensaje.starts_with("x.cereza, caso 1 (número 1): el nombre ")) << mensaje;
            EXPECT_NE(mensaje.find(n.falla + "; un nombre de caso no puede tenerlos."), std::string::npos) << mensaje;
        }
        // Escribir: lo que no se puede leer no se escribe.
        try {
            Texto_Casos({Caso_Ejemplo(), caso});
            ADD_FAILURE() << n.falla << ": se escribió";
        } catch (const ErrorArchivoCasos& e) {
            const std::string mensaje = e.what();
            EXPECT_TRUE(mensaje.starts_with("El caso 1 no se puede escribir: el nombre ")) << mensaje;
            EXPECT_NE(mensaje.find(n.falla), std::string::npos) << mensaje;
            EXPECT_TRUE(mensaje.ends_with("Cámbiele el nombre y vuelva a intentarlo.")) << mensaje;
        }
        EXPECT_EQ(Leer_Texto_Caso(Texto_Caso(caso), "navegador").nombre, n.nombre);
        EXPECT_NE(Falla_Nombre_Caso(n.nombre).find(n.falla), std::string::npos) << Falla_Nombre_Caso(n.nombre);
    }
    for (const char* bueno : {"Ñandú 🍒", "Lote \"B\" \\ 2", "", "nbsp\u00a0y guion\u00ad", "\\x1b escrito"})
        EXPECT_EQ(Falla_Nombre_Caso(bueno), "") << bueno;
}

TEST(ArchivoCasos, ElArchivoSeEscribeYSeLeeConMedida) {
    const auto carpeta = std::filesystem::temp_directory_path() / ("archivo-casos-" + std::to_string(getpid()));
    std::filesystem::create_directories(carpeta);
    const std::string ruta = (carpeta / "dos.CEREZA").string();
    std::mt19937_64 azar(3);
    const std::vector<Caso> casos{Caso_Ejemplo(), Caso_Al_Azar(azar)};
    Escribir_Archivo_Casos(ruta, casos);
    EXPECT_EQ(Leer_Archivo_Casos(ruta), casos);
    EXPECT_TRUE(Es_Archivo_Casos(ruta));
    EXPECT_FALSE(Es_Archivo_Casos("monte.txt"));
    EXPECT_FALSE(Es_Archivo_Casos("cereza"));
    // Un archivo enorme no se lee entero: el mensaje sale igual.
    {
        std::ofstream grande(ruta, std::ios::binary | std::ios::trunc);
        grande << std::string(kMaximoArchivoCasos + 10, ' ');
    }
    EXPECT_THROW(
        try { Leer_Archivo_Casos(ruta); } catch (const ErrorArchivoCasos& e) {
            EXPECT_NE(std::string(e.what()).find("pasa de 1 MiB"), std::string::npos) << e.what();
            throw;
        },
        ErrorArchivoCasos);
    EXPECT_THROW(Leer_Archivo_Casos(carpeta.string()), ErrorArchivoCasos);
    EXPECT_THROW(Leer_Archivo_Casos((carpeta / "no-existe.cereza").string()), ErrorArchivoCasos);
    std::filesystem::remove_all(carpeta);
}

}  // namespace
}  // namespace cereza

namespace cereza {
namespace {

// data/FORMATO-CASO.md da la clave de cada campo bajo su página: quien escribe
// archivos desde otro programa se guía por ella.
TEST(ArchivoCasos, ElFormatoDocumentadoTieneLaClaveDeCadaCampoEnSuPagina) {
    std::ifstream archivo(CEREZA_DIR_DATOS "/FORMATO-CASO.md");
    std::stringstream leido;
    leido << archivo.rdbuf();
    const std::string texto = leido.str();
    ASSERT_FALSE(texto.empty());
    const auto seccion = [&](int pagina) {
        return texto.find("### Página " + std::to_string(pagina) + ": «" + kTitulosPaginas[pagina] + "»");
    };
    for (const DefCampo& def : Catalogo()) {
        if (def.pagina == kPaginaResultados) continue;
        const auto desde = seccion(def.pagina), hasta = seccion(def.pagina + 1);
        ASSERT_NE(desde, std::string::npos) << def.pagina;
        const auto donde = texto.find(std::string("| `Entrada!") + def.celda + "` | " + Titulo_Completo(def) + " |", desde);
        EXPECT_LT(donde, hasta) << def.celda;
    }
}

}  // namespace
}  // namespace cereza
