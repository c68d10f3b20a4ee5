/*
 * Supplies the rows for a choice of state or province and of country, and one shared text for each
 * of the two. A row pairs a short code with its label. Both tables lead with rows taken out of the
 * alphabet, go on roughly by label and close with a catch-all row. A code has meaning only
 * together with its table: "CA" is California in the first and Canada in the second. The two texts
 * start empty, can be changed through the references handed out and keep their content between
 * calls.
 */
#include "meeting/RegionOptions.h"

// California and New York lead and are not repeated further down; the rest runs by label from
// Aguascalientes to Zacatecas, with Mexican, United States and Canadian entries mixed, and "Other"
// closes. The code alone does not identify a row: "BC" belongs to two of them, and a search from
// the front stops at Baja California (Norte). Only the index or the label tells them apart. More
// rows than kStateOptionCount do not compile, and fewer leave zero-initialised rows at the end, so
// the count has to change with the list.
const RegionOption StateOptions[kStateOptionCount] = {
    {"CA", "California"}, {"NY", "New York"}, {"AGS", "Aguascalientes"}, {"AL", "Alabama"}, {"AK", "Alaska"},
    {"AB", "Alberta"}, {"AZ", "Arizona"}, {"AR", "Arkansas"}, {"BC", "Baja California (Norte)"},
    {"BCS", "Baja California (Sur)"}, {"BC", "British Colombia"}, {"CAMP", "Campeche"}, {"CHIS", "Chiapas"},
    {"CHIH", "Chihuahua"}, {"COAH", "Coahuila"}, {"COL", "Colima"}, {"CO", "Colorado"}, {"CT", "Connecticut"},
    {"DE", "Delaware"}, {"DC", "District of Columbia"}, {"DF", "Distrito Federal"}, {"DGO", "Durango"},
    {"FL", "Florida"}, {"GA", "Georgia"}, {"GTO", "Guanajuato"}, {"GRO", "Guerrero"}, {"HI", "Hawaii"},
    {"HGO", "Hidalgo"}, {"ID", "Idaho"}, {"IL", "Illinois"}, {"IN", "Indiana"}, {"IA", "Iowa"}, {"JAL", "Jalisco"},
    {"KS", "Kansas"}, {"KY", "Kentucky"}, {"LA", "Louisiana"}, {"ME", "Maine"}, {"MB", "Manitoba"},
    {"MD", "Maryland"}, {"MA", "Massachusetts"}, {"MEX", "Mexico"}, {"MI", "Michigan"}, {"MICH", "Michoacan"},
    {"MN", "Minnesota"}, {"MS", "Mississippi"}, {"MO", "Missouri"}, {"MT", "Montana"}, {"MOR", "Morelos"},
    {"NAY", "Nayarit"}, {"NE", "Nebraska"}, {"NV", "Nevada"}, {"NB", "New Brunswick"}, {"NH", "New Hampshire"},
    {"NJ", "New Jersey"}, {"NM", "New Mexico"}, {"NF", "Newfoundland"}, {"NC", "North Carolina"},
    {"ND", "North Dakota"}, {"NT", "Northwest Territories"}, {"NS", "Nova Scotia"}, {"NL", "Nuevo Leon"},
    {"NU", "Nunavut"}, {"OAX", "Oaxaca"}, {"OH", "Ohio"}, {"OK", "Oklahoma"}, {"ON", "Ontario"}, {"OR", "Oregon"},
    {"PA", "Pennsylvania"}, {"PE", "Prince Edward Island"}, {"PUE", "Puebla"}, {"QC", "Quebec"},
    {"QRO", "Queretaro"}, {"QR", "Quintana Roo"}, {"RI", "Rhode Island"}, {"SLP", "San Luis Potosi"},
    {"SK", "Saskatchewan"}, {"SIN", "Sinaloa"}, {"SON", "Sonora"}, {"SC", "South Carolina"}, {"SD", "South Dakota"},
    {"TAB", "Tabasco"}, {"TAMPS", "Tamaulipas"}, {"TN", "Tennessee"}, {"TX", "Texas"}, {"TLAX", "Tlaxcala"},
    {"UT", "Utah"}, {"VER", "Veracruz (-Llave)"}, {"VT", "Vermont"}, {"VA", "Virginia"}, {"WA", "Washington"},
    {"WV", "West Virginia"}, {"WI", "Wisconsin"}, {"WY", "Wyoming"}, {"YUC", "Yucatan"}, {"YT", "Yukon"},
    {"ZAC", "Zacatecas"}, {"Other", "Other"},
};

// "United States" stands first and again in its alphabetical place, so one choice has two indexes.
// Neither code nor label is a unique key: "AE" covers Abu Dhubi, Sharjah and others, "GB" covers
// England, Scotland and Wales, and the label Congo occurs with CG and with CD. "Other" is the code
// of listed countries such as Argentina and India as well as of the closing row, so a search from
// the front for it ends at Argentina. Turning a code back into a label can therefore lose which
// row was picked; the index keeps it.
const RegionOption CountryOptions[kCountryOptionCount] = {
    {"US", "United States"}, {"AE", "Abu Dhubi"}, {"AF", "Afghanistan"}, {"AE", "Ajman"}, {"AE", "Al Fujayrah"},
    {"AL", "Albania"}, {"DZ", "Algeria"}, {"AS", "American Samoa"}, {"AD", "Andorra"}, {"AO", "Angola"},
    {"AI", "Anguilla"}, {"AQ", "Antarctica"}, {"AG", "Antigua/Barbudo"}, {"AG", "West Indies"},
    {"Other", "Argentina"}, {"AM", "Armenia"}, {"AW", "Aruba"}, {"AU", "Australia"}, {"AT", "Austria"},
    {"AZ", "Azerbaijan"}, {"BS", "Bahamas"}, {"BH", "Bahrain"}, {"Other", "Bangladesh"}, {"BB", "Barbados"},
    {"BY", "Belerus"}, {"BE", "Belgium"}, {"BZ", "Belize"}, {"BJ", "Benin"}, {"BM", "Bermuda"}, {"BT", "Bhutan"},
    {"BO", "Bolivia"}, {"AN", "Bonaire"}, {"BA", "Bosnia/Herzegovina"}, {"BW", "Botswana"}, {"BV", "Bouvet Island"},
    {"Other", "Brazil"}, {"IO", "British Indian Ocean Terr."}, {"BN", "Brunei"}, {"BG", "Bulgaria"},
    {"BF", "Burkina Faso"}, {"BI", "Burundi"}, {"KH", "Cambodia"}, {"CM", "Cameroon"}, {"CA", "Canada"},
    {"CV", "Cape Verde"}, {"KY", "Cayman Islands"}, {"CF", "Central African Rep."}, {"TD", "Chad"}, {"CL", "Chile"},
    {"CN", "China"}, {"CX", "Christmas Island"}, {"CC", "Cocos Islands"}, {"CO", "Colombia"}, {"KM", "Comoros"},
    {"CG", "Congo"}, {"CD", "Congo"}, {"CK", "Cook Islands"}, {"CR", "Costa Rica"}, {"CI", "Cote d'Ivoire"},
    {"HR", "Croatia"}, {"CU", "Cuba"}, {"AN", "Curacao"}, {"CY", "Cyprus"}, {"CZ", "Czech Republic"},
    {"DK", "Denmark"}, {"DJ", "Djibouti"}, {"DM", "Dominica"}, {"DO", "Dominican Republic"}, {"AE", "Dubia"},
    {"TP", "East Timor"}, {"EC", "Ecuador"}, {"Other", "Egypt"}, {"SV", "El Salvador"}, {"GB", "England"},
    {"GQ", "Equatorial Guinea"}, {"ER", "Eritrea"}, {"EE", "Estonia"}, {"ET", "Ethiopia"},
    {"FK", "Falkland Islands"}, {"FO", "Faroe Islands"}, {"FJ", "Fiji"}, {"FI", "Finland"}, {"FR", "France"},
    {"GF", "French Guiana"}, {"PF", "French Polynesia"}, {"TF", "French S. Territory"}, {"GA", "Gabon"},
    {"GM", "Gambia"}, {"GE", "Georgia"}, {"DE", "Germany"}, {"Other", "Ghana"}, {"GI", "Girbraltar"},
    {"GB", "Great Britain"}, {"GR", "Greece"}, {"GL", "Greenland"}, {"GD", "Grenada"}, {"GP", "Guadelope"},
    {"GU", "Guam"}, {"GT", "Guatemala"}, {"GN", "Guinea"}, {"GW", "Guinea-Bissau"}, {"GY", "Guyana"},
    {"HT", "Haiti"}, {"HM", "Heard/McDonald Isl."}, {"HN", "Honduras"}, {"HK", "Hong Kong"}, {"HU", "Hungary"},
    {"IS", "Iceland"}, {"Other", "India"}, {"Other", "Indonesia"}, {"Other", "Iran"}, {"IQ", "Iraq"},
    {"IE", "Ireland"}, {"IL", "Israel"}, {"IT", "Italy"}, {"JM", "Jamaica"}, {"JP", "Japan"}, {"JO", "Jordan"},
    {"KZ", "Kazakhstan"}, {"KE", "Kenya"}, {"KI", "Kiribati"}, {"KW", "Kuwait"}, {"KG", "Kyrgyzstan"}, {"LA", "Lao"},
    {"LV", "Latvia"}, {"LB", "Lebanon"}, {"LS", "Lesotho"}, {"LR", "Liberia"}, {"LY", "Libya"},
    {"LI", "Liechtenstein"}, {"LT", "Lithuania"}, {"LU", "Luxembourg"}, {"MO", "Macau"}, {"MK", "Macedonia"},
    {"MG", "Madagascar"}, {"MW", "Malawi"}, {"MY", "Malaysia"}, {"MV", "Maldives"}, {"ML", "Mali"}, {"MT", "Malta"},
    {"MH", "Marshall Islands"}, {"MQ", "Martinique"}, {"MR", "Mauritania"}, {"MU", "Mauritius"}, {"YT", "Mayotte"},
    {"MX", "Mexico"}, {"FM", "Micronesia"}, {"OT", "Midway Islands"}, {"MD", "Moldova"}, {"MC", "Monaco"},
    {"MN", "Mongolia"}, {"MS", "Montserrat"}, {"MA", "Morocco"}, {"MZ", "Mozambiqe"}, {"MM", "Myanmar"},
    {"NA", "Namibia"}, {"NR", "Nauru"}, {"Other", "Nepal"}, {"NL", "Netherlands"}, {"AN", "Netherlands Antilles"},
    {"NC", "New Caledonia"}, {"NZ", "New Zealand"}, {"NI", "Nicaragua"}, {"Other", "Niger"}, {"Other", "Nigeria"},
    {"NU", "Niue"}, {"NF", "Norfolk Island"}, {"KR", "North Korea"}, {"MP", "N. Mariana Island"}, {"NO", "Norway"},
    {"OM", "Oman"}, {"Other", "Pakistan"}, {"PW", "Palau"}, {"PA", "Panama"}, {"PG", "Papua New Guinea"},
    {"PY", "Paraguay"}, {"PE", "Peru"}, {"PH", "Philippines"}, {"PN", "Pitcairn"}, {"PL", "Poland"},
    {"PT", "Portugal"}, {"PR", "Puerto Rico"}, {"QA", "Qatar"}, {"AE", "Ra's al Khayman"}, {"RE", "Reunion"},
    {"RO", "Romania"}, {"RU", "Russia"}, {"RU", "Russian Federation"}, {"RW", "Rwanda"},
    {"GS", "S. Georgia/Sandwich Isl."}, {"KP", "S. Korea, Republic of"}, {"AN", "Saba"}, {"WS", "Samoa"},
    {"SM", "San Marino"}, {"ST", "Sao Tome and Principe"}, {"SA", "Saudi Arabia"}, {"GB", "Scotland"},
    {"SN", "Senegal"}, {"SC", "Seychelles"}, {"AE", "Sharjah"}, {"SL", "Sierra Leone"}, {"SG", "Singapore"},
    {"SK", "Slovakia"}, {"SI", "Slovenia"}, {"SB", "Solomon Islands"}, {"SO", "Somalia"}, {"ZA", "South Africa"},
    {"KP", "South Korea"}, {"ES", "Spain"}, {"LK", "Sri Lanka"}, {"AN", "St. Eustatius"}, {"SH", "St. Helena"},
    {"KN", "St. Kitts And Nevis"}, {"LC", "St. Lucia"}, {"AN", "St. Maarten"}, {"PM", "St. Pierre/Miquelon"},
    {"VC", "St. Vincent/Grenadine"}, {"SD", "Sudan"}, {"SR", "Suriname"}, {"SJ", "Svalbard/Jan Mayen Isl."},
    {"SZ", "Swaziland"}, {"SE", "Sweden"}, {"CH", "Switzerland"}, {"SY", "Syria"}, {"TW", "Taiwan"},
    {"TJ", "Tajikstan"}, {"TZ", "Tanzania"}, {"TH", "Thailand"}, {"TG", "Togo"}, {"TK", "Tokelau"}, {"TO", "Tonga"},
    {"TT", "Trinidad/Tobago"}, {"TN", "Tunisia"}, {"TR", "Turkey"}, {"TM", "Turkmenistan"},
    {"TC", "Turks/Caicos Islands"}, {"TV", "Tuvalu"}, {"UG", "Uganda"}, {"UA", "Ukraine"}, {"AE", "Umm al Qaywayn"},
    {"AE", "United Arab Emirates"}, {"GB", "United Kingdom"}, {"US", "United States"}, {"UY", "Uruguay"},
    {"UM", "US Minor Islands"}, {"UZ", "Uzbekistan"}, {"VU", "Vanuatu"}, {"VA", "Vatican City State"},
    {"VE", "Venezuela"}, {"Other", "Vietnam"}, {"VG", "Virgin Islands (Br.)"}, {"VI", "Virgin Islands (U.S.)"},
    {"GB", "Wales"}, {"WF", "Wallis And Futuna Is."}, {"EH", "Western Sahara"}, {"YE", "Yemen"},
    {"YU", "Yugoslavia"}, {"ZM", "Zambia"}, {"ZW", "Zimbabwe"}, {"Other", "Other"},
};

// Hands out one text shared by all callers: an assignment through the reference shows at each
// later call. Returning by value would give out copies, and changes to them would be lost.
wxString& StateOptionText()
{
    // Being local, the text is built at the first call, so it is ready even while other files'
    // globals are still being set up. The language guards that construction against two threads,
    // but not later reads and writes of the text.
    static wxString text;
    return text;
}

// Separate from the state text: a change to one leaves the other as it is, and nothing here ties a
// country to a matching state.
wxString& CountryOptionText()
{
    // Lives until the program's static objects are destroyed, so callers may keep the reference
    // between calls.
    static wxString text;
    return text;
}
