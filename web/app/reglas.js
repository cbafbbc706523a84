// Las reglas de edición de los campos: lo único de la página que habla con el
// despachador de campos del núcleo (Tomar_Foco, Tecla, Texto_Escrito, Pegar,
// Dejar_Campo, Tabular…). Cada verbo devuelve un objeto «Cambios»: los campos
// que cambiaron, adónde va el foco, el aviso o el mensaje junto al campo, la
// ayuda, las elecciones y si el modelo cambió.
//
// Si el núcleo todavía no trae esos verbos, Reglas_Simples hace lo mínimo con
// Escribir_Campo y Validar, para que las páginas funcionen igual.

export function Abrir_Reglas(nucleo, catalogo) {
  if (typeof nucleo.Tomar_Foco === 'function') return new Reglas_Nucleo(nucleo);
  return new Reglas_Simples(nucleo, catalogo);
}

// Los verbos del núcleo tal cual.
class Reglas_Nucleo {
  constructor(nucleo) { this.nucleo = nucleo; this.completas = true; }
  Estado_Formulario() { return this.nucleo.Estado_Formulario(); }
  Tomar_Foco(p, i) { return this.nucleo.Tomar_Foco(p, i); }
  Dejar_Campo(p, i) { return this.nucleo.Dejar_Campo(p, i); }
  Tecla(p, i, codigo) { return this.nucleo.Tecla(p, i, codigo); }
  Texto_Escrito(p, i, texto) { return this.nucleo.Texto_Escrito(p, i, texto); }
  Pegar(p, i, texto) { return this.nucleo.Pegar(p, i, texto); }
  Tabular(p, i, atras) { return this.nucleo.Tabular(p, i, atras); }
  Elegir_Maquinaria_Propia(si) { return this.nucleo.Elegir_Maquinaria_Propia(si); }
  Elegir_Metodo(m) { return this.nucleo.Elegir_Metodo(m); }
  Usar_Marco() { return this.nucleo.Usar_Marco(); }
  Cambiar_Pagina(p) { return this.nucleo.Cambiar_Pagina(p); }
  Llenar_Con_Caso(caso) { return this.nucleo.Llenar_Con_Caso(caso); }
  Caso_Actual() { return this.nucleo.Caso_Actual(); }
  Huella() { return JSON.stringify(this.nucleo.Huella()); }
  // Un caso nuevo como lo arma la ventana, en la forma de los archivos.
  Caso_Nuevo() {
    this.nucleo.Abrir_Modelo();
    this.nucleo.Estado_Formulario();
    return this.nucleo.Caso_Actual();
  }
  // Un caso escrito como líneas Hoja!Ref=valor (el ejemplo), en la forma de los archivos.
  Caso_De_Entradas(texto, origen) {
    this.nucleo.Abrir_Modelo();
    this.nucleo.Escribir_Caso(this.nucleo.Caso_De_Entradas(texto, origen));
    return this.nucleo.Caso_Actual();
  }
  Leer_Archivo_Casos(texto, origen) { return this.nucleo.Leer_Archivo_Casos(texto, origen); }
  Texto_Archivo_Casos(casos) { return this.nucleo.Texto_Archivo_Casos(casos).texto; }
}

function Cambios(pagina) {
  return {
    campos: [], foco: null, seleccionar: null, aviso: null, mensaje: null,
    subpagina_inversiones: null, pagina, ayuda: '', ayuda_visible: true, pista_marco: '',
    costo_maquinaria: '', maquinaria_propia: false, metodo: -1, marco_metodo: [false, false],
    modelo_cambiado: false, tecla: 0,
  };
}

// Lo mínimo, con los verbos de siempre: el texto llega al modelo al dejar el
// campo (Escribir_Campo), el validador avisa al escribir y al dejar, y lo
// rechazado vuelve al texto anterior.
class Reglas_Simples {
  constructor(nucleo, catalogo) {
    this.nucleo = nucleo;
    this.completas = false;
    this.campos = catalogo.campos;
    this.pagina = 0;
    this.caso = nucleo.Leer_Caso();
    this.escrito = new Map();
    this.ayuda = '';
  }

  #Campo(p, i) { return this.campos.find((c) => c.pagina === p && c.indice === i); }

  #Habilitado(c) {
    const h = c.habilitacion;
    if (!h) return true;
    if (h.eleccion === 'maquinaria_propia') return (this.caso.maquinaria_propia ? 1 : 0) === h.valor;
    if (h.eleccion === 'metodo') return this.caso.metodo === h.valor;
    return true;
  }

  #Base(todos, antes) {
    const r = Cambios(this.pagina);
    r.ayuda = this.ayuda;
    r.maquinaria_propia = !!this.caso.maquinaria_propia;
    r.metodo = this.caso.metodo;
    r.marco_metodo = [this.caso.metodo === 0, this.caso.metodo === 1];
    for (const c of this.campos) {
      const texto = this.caso.textos[c.pagina]?.[c.indice] ?? '';
      const habilitado = this.#Habilitado(c);
      const previo = antes?.get(`${c.pagina}-${c.indice}`);
      if (todos || !previo || previo.texto !== texto || previo.habilitado !== habilitado) {
        r.campos.push({ pagina: c.pagina, indice: c.indice, texto, habilitado, resaltado: false, en_edicion: false });
      }
    }
    return r;
  }

  #Foto() {
    const m = new Map();
    for (const c of this.campos) {
      m.set(`${c.pagina}-${c.indice}`, { texto: this.caso.textos[c.pagina]?.[c.indice] ?? '', habilitado: this.#Habilitado(c) });
    }
    return m;
  }

  Estado_Formulario() { return this.#Base(true); }

  Tomar_Foco(p, i) {
    this.ayuda = this.#Campo(p, i)?.ayuda ?? '';
    const r = this.#Base(false, this.#Foto());
    r.seleccionar = { pagina: p, indice: i };
    return r;
  }

  Texto_Escrito(p, i, texto) {
    this.escrito.set(`${p}-${i}`, texto);
    const r = this.#Base(false, this.#Foto());
    const v = this.nucleo.Validar(p, i, texto, 'al_escribir');
    if (v) r.aviso = { pagina: p, indice: i, texto: v.aviso };
    return r;
  }

  Tecla(p, i, codigo) {
    if (codigo === 13) {
      const r = this.Dejar_Campo(p, i);
      if (!r.mensaje) r.foco = this.#Siguiente(p, i, false);
      r.tecla = 0;
      return r;
    }
    const r = this.#Base(false, this.#Foto());
    r.tecla = codigo;
    return r;
  }

  Pegar(p, i, texto) { return { ...this.Texto_Escrito(p, i, texto.trim()), texto: texto.trim() }; }

  Dejar_Campo(p, i) {
    const clave = `${p}-${i}`;
    const antes = this.#Foto();
    if (!this.escrito.has(clave)) return this.#Base(false, antes);
    const texto = this.escrito.get(clave);
    this.escrito.delete(clave);
    const previo = this.caso.textos[p]?.[i] ?? '';
    if (texto === previo) return this.#Base(false, antes);
    const v = this.nucleo.Validar(p, i, texto, 'al_dejar');
    let mensaje = v ? v.aviso : null;
    if (!mensaje) {
      const e = this.nucleo.Escribir_Campo(p, i, texto);
      if (!e.escrito) mensaje = e.motivo;
    }
    if (mensaje) {
      const r = this.#Base(false, antes);
      r.campos.push({ pagina: p, indice: i, texto: previo, habilitado: true, resaltado: false, en_edicion: false });
      r.mensaje = mensaje;
      r.mensaje_campo = { pagina: p, indice: i };
      r.foco = { pagina: p, indice: i };
      r.seleccionar = { pagina: p, indice: i };
      return r;
    }
    this.caso = this.nucleo.Leer_Caso();
    const r = this.#Base(false, antes);
    if (!r.campos.some((c) => c.pagina === p && c.indice === i)) {
      r.campos.push({ pagina: p, indice: i, texto: this.caso.textos[p][i], habilitado: true, resaltado: false, en_edicion: false });
    }
    r.modelo_cambiado = true;
    return r;
  }

  #Siguiente(p, i, atras) {
    // Después del último campo (o antes del primero), ninguno: el foco sigue
    // por la página (botones, solapas), así el teclado solo sale de los campos.
    const lista = this.campos.filter((c) => c.pagina === p && this.#Habilitado(c));
    const n = lista[lista.findIndex((c) => c.indice === i) + (atras ? -1 : 1)];
    return n ? { pagina: p, indice: n.indice } : null;
  }

  Tabular(p, i, atras) {
    const r = this.Dejar_Campo(p, i);
    if (!r.mensaje) r.foco = this.#Siguiente(p, i, atras);
    return r;
  }

  #Elegir(maquinaria, metodo) {
    const antes = this.#Foto();
    this.nucleo.Definir_Elecciones(maquinaria, metodo);
    this.caso = this.nucleo.Leer_Caso();
    const r = this.#Base(false, antes);
    r.modelo_cambiado = true;
    return r;
  }

  Elegir_Maquinaria_Propia(si) { return this.#Elegir(si, this.caso.metodo); }
  Elegir_Metodo(m) { return this.#Elegir(!!this.caso.maquinaria_propia, m); }
  Usar_Marco() { return this.#Base(false, this.#Foto()); }
  Cambiar_Pagina(p) { this.pagina = p; return this.#Base(false, this.#Foto()); }

  Llenar_Con_Caso(caso) {
    this.nucleo.Escribir_Caso(caso);
    this.caso = this.nucleo.Leer_Caso();
    this.escrito.clear();
    const r = this.#Base(true);
    r.modelo_cambiado = true;
    return r;
  }

  Caso_Actual() { return this.nucleo.Leer_Caso(); }
  Huella() { return JSON.stringify(this.nucleo.Leer_Caso()); }
  Caso_Nuevo() {
    this.nucleo.Abrir_Modelo();
    return this.nucleo.Leer_Caso();
  }
  Caso_De_Entradas(texto, origen) { return this.nucleo.Caso_De_Entradas(texto, origen); }

  Leer_Archivo_Casos() { throw new Error('Esta versión todavía no lee archivos .cereza.'); }
  Texto_Archivo_Casos() { throw new Error('Esta versión todavía no escribe archivos .cereza.'); }
}
