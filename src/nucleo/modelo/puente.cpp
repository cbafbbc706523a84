#include "nucleo/modelo/puente.h"

#include <utility>

#include "nucleo/modelo/citar.h"
#include "nucleo/modelo/numeros.h"

namespace cereza {
namespace {

// Una letra de columna A–Z y la fila en dígitos ("C23", "C05"). Las
// referencias de dos letras no se pueden pedir por aquí.
Posicion Decodificar(std::string_view celda) {
    auto invalida = [&] { return ErrorPuente("Referencia de celda no válida: " + Citar(celda) + "."); };
    if (celda.size() < 2 || celda[0] < 'A' || celda[0] > 'Z') throw invalida();
    long fila = 0;
    for (char c : celda.substr(1)) {
        if (c < '0' || c > '9') throw invalida();
        fila = fila * 10 + (c - '0');
        if (fila > kMaxFilas) throw invalida();
    }
    if (fila < 1) throw invalida();
    return {static_cast<int>(fila), celda[0] - 'A' + 1};
}

int Hoja_Por_Nombre(const Libro& libro, std::string_view nombre) {
    for (int h = 1; h <= libro.Cantidad_Hojas(); ++h)
        if (libro.Nombre_Hoja(h) == nombre) return h;
    throw ErrorPuente("No existe la hoja " + Citar(nombre) + " en el modelo.");
}

// "Hoja!Ref" → número de hoja y referencia.
std::pair<int, std::string_view> Partir_Celda(const Libro& libro, std::string_view texto) {
    const auto bang = texto.find('!');
    if (bang == std::string_view::npos || bang == 0 || bang + 1 == texto.size())
        throw ErrorPuente(Citar(texto) + " no es una celda: se escribe Hoja!Ref, por ejemplo 'cash flow!C17'.");
    return {Hoja_Por_Nombre(libro, texto.substr(0, bang)), texto.substr(bang + 1)};
}

// Las fórmulas que el programa reemplaza por un valor: la de Plantación D9
// toma el costo del método de preplantación elegido.
bool Se_Reemplaza(std::string_view hoja, Posicion p) { return hoja == "Plantación" && p == Posicion{9, 4}; }

}  // namespace

void Asignar_Celda(Libro& libro, std::string_view asignacion) {
    const auto bang = asignacion.find('!');
    const auto igual = asignacion.find('=', bang == std::string_view::npos ? 0 : bang);
    if (igual == std::string_view::npos)
        throw ErrorPuente(Citar(asignacion) +
                          " no es una asignación: se escribe Hoja!Ref=texto, por ejemplo 'Entrada!C3=2,5'.");
    const auto [hoja, ref] = Partir_Celda(libro, asignacion.substr(0, igual));
    const Posicion p = Decodificar(ref);
    // El nombre se arma solo para un mensaje: cargar un caso pasa por aquí
    // unas doscientas veces.
    const auto nombre = [&, hoja = hoja] { return libro.Nombre_Hoja(hoja) + "!" + Texto_Posicion(p); };
    // Un valor encima de una fórmula la borra sin aviso y el modelo deja de
    // calcular esa celda: se escriben los datos, no los resultados.
    if (libro.Tiene_Formula(hoja, p) && !Se_Reemplaza(libro.Nombre_Hoja(hoja), p))
        throw ErrorPuente(nombre() + " tiene una fórmula: no se reemplaza por un valor (los datos van en Entrada).");
    std::string texto(asignacion.substr(igual + 1));
    try {
        Escribir_Celda(libro, texto, ref, static_cast<std::int16_t>(hoja), false);
    } catch (const ErrorPuente& e) {
        throw ErrorPuente(nombre() + ": " + e.what());
    }
}

std::string Texto_Celda_Nombrada(const Libro& libro, std::string_view celda) {
    const auto [hoja, ref] = Partir_Celda(libro, celda);
    const auto p = Leer_Posicion(ref);
    if (!p) throw ErrorPuente("Referencia de celda no válida: " + Citar(ref) + ".");
    // Más allá de lo usado no hay nada que leer: es un pedido equivocado, no
    // una celda vacía.
    const Posicion area = libro.Area_Usada(hoja);
    if (p->fila > area.fila || p->columna > area.columna) {
        const std::string nombre = libro.Nombre_Hoja(hoja);
        throw ErrorPuente(nombre + "!" + Texto_Posicion(*p) + " está fuera de la hoja «" + nombre + "», " +
                          (area.fila == 0 ? std::string("que está vacía.")
                                          : "que va de A1 a " + Texto_Posicion(area) + "."));
    }
    return libro.Texto_Valor(libro.Valor_Celda(hoja, *p));
}

void Escribir_Celda(Libro& libro, std::string& texto, std::string_view celda, std::int16_t hoja, bool porcentaje) {
    if (texto.empty()) texto = "0";
    if (hoja < 1 || hoja > libro.Cantidad_Hojas())
        throw ErrorPuente("No existe la hoja número " + std::to_string(hoja) + " del modelo.");
    const Posicion p = Decodificar(celda);
    const double divisor = porcentaje ? 100.0 : 1.0;
    double valor;
    try {
        valor = Convertir_Numero(texto) / divisor;
    } catch (const ErrorNumero& e) {
        throw ErrorPuente(e.what());
    }
    libro.Seleccionar_Hoja(hoja);
    libro.Poner_Entrada(p.fila, p.columna, Numero_A_Texto(valor) + '\r');
}

std::string Leer_Celda(Libro& libro, std::string_view celda, std::string_view hoja, bool modo_texto,
                       bool /*porcentaje*/, std::string_view formato, bool /*reservado*/) {
    // Se busca la hoja por nombre como siempre: preguntando los números en orden.
    bool encontrada = false;
    for (int n = 1; n <= 15; ++n) {
        // Más allá de la última hoja no hay nombre: el vacío no es una hoja.
        if (n <= libro.Cantidad_Hojas() && libro.Nombre_Hoja(n) == hoja) {
            libro.Seleccionar_Hoja(n);
            encontrada = true;
            break;
        }
    }
    if (!encontrada) throw ErrorPuente("No existe la hoja «" + std::string(hoja) + "» en el modelo.");
    const Posicion p = Decodificar(celda);
    const std::string texto = libro.Texto_Celda(p.fila, p.columna);

    std::string salida;
    const auto numero = Leer_Numero(texto);
    if (modo_texto) {
        salida = formato.empty() || !numero ? texto : Formatear(*numero, formato);
    } else {
        salida = Formatear(numero ? *numero : 0.0, formato);
    }
    return salida.empty() ? "0" : salida;
}

}  // namespace cereza
