/*
 * Gives the core tests one fixed console page, returned as a QString built from a raw literal, to
 * run the page patterns over.
 */
#pragma once

#include <QString>

// A console page as the program meets them: menu links, the box number and red values, an
// invoice table with a header row, forms with inputs and selects, activation steps.
inline QString consolePage() {
    // The markup holds cases the patterns must cope with: amounts written as ">12.50<", a red
    // value broken across a line, a checkbox with a single-quoted type and no "/>", an option
    // outside any select, and the selected mark both before and after value.
    return QStringLiteral(R"page(<html><head><title>Espace abonn&eacute;</title></head><body>
<ul class="menu">
  <li><a href="/console/suivi.pl?id=42&idt=abc">Suivi</a></li>
  <li><a href="/console/factures.pl?id=42&idt=abc">Factures</a></li>
</ul>
<div class="content">
<p>Le num&eacute;ro de votre Orvabox est le <b>01 23 45 67 89</b></p>
<p>Ligne : <span class="red">0123456789</span> Offre : <span class="red">Orvane 20
M&eacute;ga</span></p>
<table class="factures" border="0">
<tr><th>Date</th><th>P&eacute;riode</th><th>Montant</th></tr>
<tr class="odd">
  <td class="date">01/03/2023</td><td>Du 01/02/2023 au 28/02/2023</td>
  <td align="right"><b>29.99</b> &euro;</td><td><a href="facture.pl?n=1">Voir</a></td>
</tr>
<tr><td>Vers les mobiles</td><td>>12.50<</td></tr>
<tr class="even"><td>TOTAL</td><td>>42.49<</td></tr>
</table>
<form action="modif.pl">
<input type="text" name="email1" value="abonne1@orvane.fr"/>
<input type='checkbox' name="actif" checked>
<select name="type1">
  <option value="1" selected>Choix 1 &amp; suite</option>
  <option value="2">Choix 2</option>
</select>
<select name="redir_proto_3"><option value="1">TCP</option><option selected value="2">UDP</option></select>
<select name="renvoi"><option selected value="1">Oui</option><option value="0">Non</option></select>
<option value="4" selected >Canal 4</option>
</form>
<ul>
<li class="done"><span class="bold">Etape 1</span> - Commande</li>
<li class="current"><span class="bold">Etape 2</span> - Activation</li>
<li>Fin</li>
</ul>
<p>Votre ligne est active depuis le 12/01/2023.<br>Merci.</p>
</div></body></html>
)page");
}
