#include "nucleo/caso/archivo_casos.h"
#include "nucleo/caso/validador.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "nucleo/caso/cadenas.h"
#include "nucleo/caso/catalogo.h"
#include "nucleo/modelo/citar.h"
#include "nucleo/modelo/escritura.h"

namespace cereza {
namespace {

using Json = nlohmann::ordered_json;

// Las páginas con tabla propia: la de resultados tiene un solo campo, la tasa
// de descuento, que va aparte ("tasa_descuento"), como la guarda la base.
constexpr int kPaginasConCampos = kPaginaResultados;

constexpr const char* kMetodos[] = {"round_up", "verdeo"};
constexpr const char* kSinMetodo = "ninguno";

// La clave de un campo: la celda de Entrada a la que va ("Entrada!C12").
std::string Clave_Campo(const DefCampo& def) { return std::string("Entrada!") + def.celda; }

// El campo como lo nombra la base de casos en sus avisos: "Otras mejoras (%)".
std::string Titulo_Aviso(const DefCampo& def) {
    std::string titulo = def.titulo;
    titulo.erase(0, titulo.find_first_not_of(' '));
    titulo.erase(titulo.find_last_not_of(' ') + 1);
    if (Es_Porcentaje(def.tipo) && !titulo.ends_with("(%)")) titulo += " (%)";
    return titulo;
}

// Lo que las reglas no admiten en el texto guardado de un campo; vacío si lo
// admiten. Se admite lo que la base de casos lee como número (un texto en
// blanco es un campo vacío, que vale 0, y "0.00" es como la base guarda un
// campo vacío), nunca negativo ni, en un porcentaje, más de 100 puntos.
std::string Falla_Texto(const DefCampo& def, const std::string& texto) {
    if (texto == "0.00" || Recortar_Blancos(texto).empty()) return {};
    const std::string guardado = Titulo_Aviso(def) + ", guardado " + Citar(texto);
    const auto valor = Leer_Texto_Campo(texto);
    if (!valor) return guardado + ", no se puede leer como número.";
    if (*valor < 0) return guardado + ": los campos no admiten números negativos.";
    // En la forma de pantalla ("20 %") el valor ya es la fracción.
    const double puntos = Forma_Pantalla(texto) ? *valor * 100 : *valor;
    if (Es_Porcentaje(def.tipo) && puntos > def.Maximo()) return guardado + ": un porcentaje no puede superar el 100%.";
    return {};
}

// "Inversiones, Entrada!C40": dónde está el campo.
std::string Lugar_Campo(const DefCampo& def) { return std::string(kTitulosPaginas[def.pagina]) + ", " + Clave_Campo(def); }

std::string Texto_Metodo(int metodo) { return metodo == 0 || metodo == 1 ? kMetodos[metodo] : kSinMetodo; }

// --- Lectura ---

// Quien lee lleva el lugar: "casos.cereza, caso 2 (número 7)".
class Lector {
public:
    explicit Lector(std::string origen) : lugar_(std::move(origen)) {}

    [[noreturn]] void Fallar(const std::string& que) const { throw ErrorArchivoCasos(lugar_ + ": " + que); }

    // El objeto con exactamente estas claves (en cualquier orden).
    void Claves(const Json& objeto, std::initializer_list<const char*> claves, const std::string& que) const {
        if (!objeto.is_object()) Fallar(que + " tiene que ser un objeto JSON ({…}).");
        for (const char* clave : claves)
            if (!objeto.contains(clave)) Fallar("falta «" + std::string(clave) + "».");
        for (const auto& elemento : objeto.items()) {
            const std::string& clave = elemento.key();
            if (std::find_if(claves.begin(), claves.end(), [&](const char* c) { return clave == c; }) == claves.end())
                Fallar(Citar(clave) + " no es parte del formato.");
        }
    }

    const std::string& Texto(const Json& objeto, const char* clave) const {
        const Json& valor = objeto.at(clave);
        if (!valor.is_string()) Fallar("«" + std::string(clave) + "» tiene que ser un texto (entre comillas).");
        return valor.get_ref<const std::string&>();
    }

    void Entrar(const std::string& donde) { lugar_ += donde; }

private:
    std::string lugar_;
};

// Cuántos niveles anida el formato: archivo, lista de casos, caso, páginas,
// página. Más que eso no es un archivo de casos, y no se sigue leyendo.
constexpr int kProfundidadMaxima = 5;

// Lee el JSON rechazando las claves repetidas en un objeto (la biblioteca se
// quedaría callada con la última) y lo que anida de más.
Json Leer_Json(std::string_view texto, const std::string& origen) {
    std::vector<std::set<std::string>> claves;
    const auto revisar = [&](int profundidad, Json::parse_event_t evento, Json& valor) {
        using E = Json::parse_event_t;
        if ((evento == E::object_start || evento == E::array_start) && profundidad >= kProfundidadMaxima)
            throw ErrorArchivoCasos(origen + ": no es un archivo de casos: anida más listas u objetos que el formato.");
        if (evento == E::object_start) claves.emplace_back();
        else if (evento == E::object_end) claves.pop_back();
        else if (evento == E::key && !claves.back().insert(valor.get<std::string>()).second)
            throw ErrorArchivoCasos(origen + ": la clave " + Citar(valor.get<std::string>()) +
                                    " está dos veces en el mismo objeto.");
        return true;
    };
    try {
        return Json::parse(texto.begin(), texto.end(), revisar);
    } catch (const Json::parse_error& e) {
        // La posición en líneas y columnas, contada aquí: el mensaje de la
        // biblioteca está en inglés.
        const std::size_t hasta = std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, texto.size());
        const auto antes = texto.substr(0, hasta);
        const std::size_t linea = static_cast<std::size_t>(std::count(antes.begin(), antes.end(), '\n')) + 1;
        const auto linea_hasta = antes.substr(antes.rfind('\n') == std::string_view::npos ? 0 : antes.rfind('\n') + 1);
        // En caracteres, no en bytes: una letra acentuada ocupa dos.
        const std::size_t columna =
            static_cast<std::size_t>(std::count_if(linea_hasta.begin(), linea_hasta.end(),
                                                   [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; })) +
            1;
        if (hasta >= texto.size())
            throw ErrorArchivoCasos(origen + ": el texto JSON termina antes de tiempo; el archivo está cortado.");
        throw ErrorArchivoCasos(origen + ", línea " + std::to_string(linea) + ", columna " + std::to_string(columna) +
                                ": no es un archivo de casos: el texto JSON está mal escrito.");
    } catch (const Json::out_of_range&) {
        // 1e999: un número que no cabe en un double.
        throw ErrorArchivoCasos(origen + ": no es un archivo de casos: tiene un número fuera de medida.");
    }
}

Caso Leer_Caso(const Json& objeto, Lector& lector) {
    if (!objeto.is_object()) lector.Fallar("un caso tiene que ser un objeto JSON ({…}).");
    Caso caso;
    // El número primero: desde ahí los mensajes nombran el caso con él.
    if (objeto.contains("numero")) {
        const Json& numero = objeto.at("numero");
        if (!numero.is_number_integer() ||
            (numero.is_number_unsigned()
                 ? numero.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                 : numero.get<std::int64_t>() < 0))
            lector.Fallar("«numero» tiene que ser un número entero de 0 en adelante (sin comillas).");
        caso.numero = numero.get<std::int64_t>();
        lector.Entrar(" (número " + std::to_string(caso.numero) + ")");
    }
    lector.Claves(objeto, {"numero", "nombre", "maquinaria_propia", "metodo_preplantacion", "tasa_descuento", "paginas"},
                  "Un caso");
    caso.nombre = lector.Texto(objeto, "nombre");
    if (!objeto.at("maquinaria_propia").is_boolean())
        lector.Fallar("«maquinaria_propia» tiene que ser true o false (sin comillas).");
    caso.maquinaria_propia = objeto.at("maquinaria_propia").get<bool>();
    const std::string& metodo = lector.Texto(objeto, "metodo_preplantacion");
    if (metodo == kMetodos[0]) caso.metodo = 0;
    else if (metodo == kMetodos[1]) caso.metodo = 1;
    else if (metodo == kSinMetodo) caso.metodo = -1;
    else lector.Fallar("«metodo_preplantacion» es " + Citar(metodo) + "; se espera «ninguno», «round_up» o «verdeo».");

    const auto poner = [&](const DefCampo& def, const std::string& texto) {
        if (const std::string falla = Falla_Texto(def, texto); !falla.empty())
            lector.Fallar(Lugar_Campo(def) + ": " + falla);
        caso.Definir_Texto(def.pagina, def.indice, texto);
    };
    const DefCampo& tasa = *Buscar_Campo(kTasaDescuento);
    poner(tasa, lector.Texto(objeto, "tasa_descuento"));

    const Json& paginas = objeto.at("paginas");
    if (!paginas.is_array() || paginas.size() != kPaginasConCampos)
        lector.Fallar("«paginas» tiene que ser una lista de " + std::to_string(kPaginasConCampos) +
                      " objetos, uno por solapa, de «" + kTitulosPaginas[0] + "» a «" +
                      kTitulosPaginas[kPaginasConCampos - 1] + "».");
    for (int p = 0; p < kPaginasConCampos; ++p) {
        const Json& pagina = paginas[static_cast<std::size_t>(p)];
        const std::string nombre = std::string("la página ") + kTitulosPaginas[p];
        if (!pagina.is_object()) lector.Fallar(nombre + " tiene que ser un objeto JSON ({…}).");
        for (const DefCampo& def : Campos_Pagina(p)) {
            const auto it = pagina.find(Clave_Campo(def));
            if (it == pagina.end()) lector.Fallar(Lugar_Campo(def) + ": falta el campo «" + Titulo_Aviso(def) + "».");
            if (!it->is_string())
                lector.Fallar(Lugar_Campo(def) + ": el texto del campo va entre comillas, como lo guarda el programa.");
            poner(def, it->get_ref<const std::string&>());
        }
        for (const auto& elemento : pagina.items()) {
            const std::string& clave = elemento.key();
            const DefCampo* def =
                clave.starts_with("Entrada!") ? Buscar_Campo_De_Celda(std::string_view(clave).substr(8)) : nullptr;
            const bool es_de_la_pagina = def && def->pagina == p;
            if (!es_de_la_pagina)
                lector.Fallar(std::string(kTitulosPaginas[p]) + ": " + Citar(clave) +
                              " no es un campo de esta página.");
        }
    }
    return caso;
}

// El objeto de un caso, como va en la lista «casos».
Json Objeto_Caso(const Caso& caso) {
    const auto texto = [&](const DefCampo& def) {
        std::string t = caso.Texto(def.pagina, def.indice);
        if (const std::string falla = Falla_Texto(def, t); !falla.empty())
            throw ErrorArchivoCasos("El caso " + std::to_string(caso.numero) + " " + Citar(caso.nombre) +
                                    " no se puede escribir: " + Lugar_Campo(def) + ": " + falla);
        return t;
    };
    Json paginas = Json::array();
    for (int p = 0; p < kPaginasConCampos; ++p) {
        Json pagina = Json::object();
        for (const DefCampo& def : Campos_Pagina(p)) pagina[Clave_Campo(def)] = texto(def);
        paginas.push_back(std::move(pagina));
    }
    return Json{{"numero", caso.numero},
                {"nombre", caso.nombre},
                {"maquinaria_propia", caso.maquinaria_propia},
                {"metodo_preplantacion", Texto_Metodo(caso.metodo)},
                {"tasa_descuento", texto(*Buscar_Campo(kTasaDescuento))},
                {"paginas", std::move(paginas)}};
}

}  // namespace

std::string Texto_Casos(const std::vector<Caso>& casos) {
    Json lista = Json::array();
    for (const Caso& caso : casos) {
        // Un nombre que la lectura rechazaría (de una base vieja) no sale: el
        // archivo no se podría volver a importar.
        if (const std::string falla = Falla_Nombre_Caso(caso.nombre); !falla.empty())
            throw ErrorArchivoCasos("El caso " + std::to_string(caso.numero) + " no se puede escribir: " + falla +
                                    " Cámbiele el nombre y vuelva a intentarlo.");
        lista.push_back(Objeto_Caso(caso));
    }
    const Json archivo{{"formato", kFormatoCasos}, {"casos", std::move(lista)}};
    // Un campo por línea: el archivo se puede leer y comparar a simple vista.
    return archivo.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string Texto_Caso(const Caso& caso) { return Objeto_Caso(caso).dump(-1, ' ', false, Json::error_handler_t::replace); }

Caso Leer_Texto_Caso(std::string_view texto, std::string_view origen) {
    const std::string lugar = Limpiar_Ruta(origen);
    if (texto.size() > kMaximoArchivoCasos) throw ErrorArchivoCasos(lugar + ": el caso pasa de 1 MiB.");
    Lector lector(lugar);
    return Leer_Caso(Leer_Json(texto, lugar), lector);
}

std::vector<Caso> Leer_Texto_Casos(std::string_view texto, std::string_view origen, ReglasEntreCampos reglas) {
    const std::string archivo = Limpiar_Ruta(origen);
    if (texto.size() > kMaximoArchivoCasos)
        throw ErrorArchivoCasos(archivo + ": el archivo pasa de 1 MiB; no es un archivo de casos.");
    const Json raiz = Leer_Json(texto, archivo);
    Lector lector(archivo);
    if (!raiz.is_object() || !raiz.contains("formato"))
        lector.Fallar("no es un archivo de casos: le falta «formato», la versión del formato.");
    // La versión antes que todo lo demás: un archivo de un programa más nuevo
    // se dice así, no como un campo desconocido.
    const Json& formato = raiz.at("formato");
    if (!formato.is_number_integer() || formato.get<std::int64_t>() != kFormatoCasos)
        lector.Fallar("el archivo tiene el formato " + Citar(formato.dump()) + " y este programa lee el formato " +
                      std::to_string(kFormatoCasos) + "; puede venir de una versión más nueva del programa.");
    lector.Claves(raiz, {"formato", "casos"}, "El archivo");
    const Json& lista = raiz.at("casos");
    if (!lista.is_array()) lector.Fallar("«casos» tiene que ser una lista ([…]).");
    if (lista.empty()) lector.Fallar("el archivo no tiene casos.");
    std::vector<Caso> casos;
    for (std::size_t k = 0; k < lista.size(); ++k) {
        Lector del_caso(archivo + ", caso " + std::to_string(k + 1));
        Caso caso = Leer_Caso(lista[k], del_caso);
        if (const std::string falla = Falla_Nombre_Caso(caso.nombre); !falla.empty()) del_caso.Fallar(falla);
        // Las reglas entre campos (las sumas de un grupo, los plazos de un
        // préstamo) también: un caso que no las cumple no entra, y con él
        // ninguno del archivo.
        if (const std::string falla = reglas == ReglasEntreCampos::Controlar ? Falla_Reglas(caso) : std::string();
            !falla.empty()) {
            del_caso.Entrar(" " + Citar(caso.nombre));
            del_caso.Fallar(falla);
        }
        casos.push_back(std::move(caso));
    }
    return casos;
}

std::vector<Caso> Leer_Archivo_Casos(const std::string& ruta) {
    std::error_code error;
    if (std::filesystem::is_directory(ruta, error))
        throw ErrorArchivoCasos("No se puede leer " + Citar_Ruta(ruta) + ": es una carpeta.");
    std::ifstream archivo(ruta, std::ios::binary);
    if (!archivo) throw ErrorArchivoCasos("No se puede leer " + Citar_Ruta(ruta) + ".");
    // Un byte más que el máximo dice si el archivo pasa de la medida, sin
    // leer entero uno enorme (o sin fin).
    std::string texto(kMaximoArchivoCasos + 1, '\0');
    texto.resize(static_cast<std::size_t>(archivo.rdbuf()->sgetn(texto.data(), static_cast<std::streamsize>(texto.size()))));
    return Leer_Texto_Casos(texto, ruta);
}

void Escribir_Archivo_Casos(const std::string& ruta, const std::vector<Caso>& casos) {
    Escribir_Archivo(ruta, Texto_Casos(casos));
}

bool Es_Archivo_Casos(std::string_view ruta) {
    if (ruta.size() < kExtensionCasos.size()) return false;
    const auto final = ruta.substr(ruta.size() - kExtensionCasos.size());
    return std::equal(final.begin(), final.end(), kExtensionCasos.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace cereza
